#pragma once

#include "engine/input/InputState.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

template <typename T>
class FieldTable;

/// The input of one frame of a script: its touches as they are to be seen, and the keys pressed in it.
struct InputScriptFrame
{
    int frame = 0; // counted from 0, the first frame the script plays
    std::vector<Touch> touches;
    std::vector<KeyCode> keys; // went down in this frame (and are down in it)

    static void DeclareFields(FieldTable<InputScriptFrame>& fields);

    [[nodiscard]] bool operator==(const InputScriptFrame&) const = default;
};

/// Input laid down frame by frame, for headless runs and tests: written in code, read from a JSON file, or recorded
/// from the frames a run saw. Frames without an entry have no input.
///
///     {"frames": [
///         {"frame": 0, "touches": [{"finger": 0, "phase": "Began", "position": [640, 360]}]},
///         {"frame": 1, "touches": [{"finger": 0, "phase": "Moved", "position": [650, 362], "pressure": 2,
///                                   "maximumPressure": 2}]},
///         {"frame": 2, "touches": [{"finger": 0, "phase": "Ended", "position": [650, 362]}], "keys": ["Escape"]}]}
///
/// pressure and maximumPressure are 1 unless given. A script with any fault is refused whole, the message naming
/// the file and the line (for broken JSON) or the member (for a bad entry): frames out of order or twice, a finger
/// twice in one frame, an unknown phase or key, a negative pressure.
struct InputScript
{
    std::vector<InputScriptFrame> frames; // by frame number, each number once

    static void DeclareFields(FieldTable<InputScript>& fields);

    // Adds what the frame saw (touches and the keys that went down), when it saw anything. Frames are added in order.
    void Record(int frame, const InputState& state);
    // The entry of that frame; null when it has none.
    [[nodiscard]] const InputScriptFrame* Find(int frame) const;

    [[nodiscard]] bool operator==(const InputScript&) const = default;
};

// The script in text (label names it in messages); none when it has a fault (logged as an error naming the label
// and the line or member).
[[nodiscard]] std::optional<InputScript> ParseInputScript(std::string_view text, std::string_view label);
// The same from a file, which the message names.
[[nodiscard]] std::optional<InputScript> LoadInputScript(const std::filesystem::path& file);
// The script as a file holds it, frames and touches in order, every member written.
[[nodiscard]] std::string WriteInputScript(const InputScript& script);

/// Plays a script, one frame of it per frame read: the first frame read is the script's frame 0. The mouse follows
/// finger 0 (its left button down from Began to Ended), so what reads the mouse sees the scripted presses too.
class ScriptedInput final : public IInputSource
{
public:
    ScriptedInput() = default;
    explicit ScriptedInput(InputScript script)
        : m_Script(std::move(script))
    {
    }

    void ReadFrame(InputState& frame) override;

    // The script's frame the next read plays.
    [[nodiscard]] int NextFrame() const { return m_NextFrame; }
    // Every frame of the script has been played.
    [[nodiscard]] bool Finished() const;
    [[nodiscard]] const InputScript& Script() const { return m_Script; }

private:
    InputScript m_Script;
    int m_NextFrame = 0;
    std::size_t m_NextEntry = 0;
    bool m_MouseDown = false;
};

} // namespace engine
