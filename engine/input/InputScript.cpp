/*
 * Turns JSON text into a checked input script, writes one back, records one from live frames and
 * plays one as an input source. Loading reads the file and hands its text to the parser, which
 * refuses the script at the first stage that finds a fault. The entries must rise by frame number,
 * since the lookup, the playback and the end test all rely on it. Playback keeps a frame counter
 * and a cursor into the entries that only move forward, so a script plays through once per
 * ScriptedInput.
 */
#include "engine/input/InputScript.h"

#include "engine/base/Log.h"
#include "engine/content/ContentFiles.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <utility>

namespace engine
{

void Touch::DeclareFields(FieldTable<Touch>& fields)
{
    fields.Add("finger", &Touch::fingerId).Required().AtLeast(0);
    fields.Add("phase", &Touch::phase).Required();
    fields.Add("position", &Touch::position).Required();
    fields.Add("pressure", &Touch::pressure).AtLeast(0.0f);
    fields.Add("maximumPressure", &Touch::maximumPossiblePressure).AtLeast(0.0f);
}

void InputScriptFrame::DeclareFields(FieldTable<InputScriptFrame>& fields)
{
    fields.Add("frame", &InputScriptFrame::frame).Required().AtLeast(0);
    fields.Add("touches", &InputScriptFrame::touches);
    fields.Add("keys", &InputScriptFrame::keys);
}

void InputScript::DeclareFields(FieldTable<InputScript>& fields)
{
    fields.Add("frames", &InputScript::frames).Required();
}

void InputScript::Record(int frame, const InputState& state)
{
    InputScriptFrame entry;
    entry.frame = frame;
    entry.touches = state.touches;
    // Starts at 1 to pass over KeyCode::None. Only keys that went down are kept, so a key held for
    // ten frames is recorded in its first frame alone.
    for (int code = 1; code < KeyCodeCount; ++code)
    {
        if (state.keysDown.test(static_cast<std::size_t>(code)))
            entry.keys.push_back(static_cast<KeyCode>(code));
    }
    // A frame without touches or new keys adds no entry, which leaves gaps in the numbers that
    // Find and playback treat as frames without input.
    if (!entry.touches.empty() || !entry.keys.empty())
        frames.push_back(std::move(entry));
}

const InputScriptFrame* InputScript::Find(int frame) const
{
    // Binary search for the first entry not before the frame. With entries 0, 4 and 9, asking for
    // 5 lands on 9, whose number differs, so the result is null.
    const auto found = std::lower_bound(frames.begin(), frames.end(), frame,
                                        [](const InputScriptFrame& entry, int number) { return entry.frame < number; });
    return found != frames.end() && found->frame == frame ? &*found : nullptr;
}

namespace
{

// Why the frames cannot be played as read; empty when they can.
[[nodiscard]] std::string OrderFault(const InputScript& script)
{
    for (std::size_t i = 0; i < script.frames.size(); ++i)
    {
        const InputScriptFrame& entry = script.frames[i];
        // Equal numbers are refused along with falling ones, so each frame has at most one entry;
        // i > 0 keeps the first entry from looking before the start.
        if (i > 0 && entry.frame <= script.frames[i - 1].frame)
            return Concat("frames[", i, "].frame: frame ", entry.frame, " comes after frame ",
                          script.frames[i - 1].frame, "; frames are in order, each once");
        for (std::size_t t = 0; t < entry.touches.size(); ++t)
        {
            // Compares each touch with those before it, so the message points at the second use of
            // the finger.
            for (std::size_t earlier = 0; earlier < t; ++earlier)
            {
                if (entry.touches[earlier].fingerId == entry.touches[t].fingerId)
                    return Concat("frames[", i, "].touches[", t, "].finger: finger ", entry.touches[t].fingerId,
                                  " is there twice in frame ", entry.frame);
            }
        }
    }
    return {};
}

} // namespace

std::optional<InputScript> ParseInputScript(std::string_view text, std::string_view label)
{
    const ContentJson parsed = ParseContentJson(text);
    if (!parsed.document)
    {
        ENGINE_LOG_ERROR("Input script '", label, "' is refused: ", parsed.error);
        return std::nullopt;
    }
    FieldReadContext context(std::string(label), FieldReadMode::Authored);
    InputScript script;
    FieldsOf<InputScript>().Read(script, *parsed.document, context);
    // Checked before the order, so OrderFault only sees a script whose fields were read without
    // problems.
    if (context.ProblemCount() > 0)
    {
        ENGINE_LOG_ERROR("Input script '", label, "' is refused: ", context.FirstProblem());
        return std::nullopt;
    }
    if (const std::string fault = OrderFault(script); !fault.empty())
    {
        ENGINE_LOG_ERROR("Input script '", label, "' is refused: ", fault);
        return std::nullopt;
    }
    return script;
}

std::optional<InputScript> LoadInputScript(const std::filesystem::path& file)
{
    const std::optional<std::string> text = ReadContentFile(file);
    if (!text)
    {
        ENGINE_LOG_ERROR("Input script '", file.string(), "' cannot be read");
        return std::nullopt;
    }
    return ParseInputScript(*text, file.string());
}

std::string WriteInputScript(const InputScript& script)
{
    return FieldsOf<InputScript>().Write(script).dump(2) + "\n";
}

void ScriptedInput::ReadFrame(InputState& frame)
{
    const int number = m_NextFrame++;
    const auto& entries = m_Script.frames;
    // Skips entries already passed. With entries 0 and 2, the read of frame 1 moves the cursor to
    // entry 2, finds no match and plays nothing; the next read plays it.
    while (m_NextEntry < entries.size() && entries[m_NextEntry].frame < number)
        ++m_NextEntry;
    const InputScriptFrame* entry =
        m_NextEntry < entries.size() && entries[m_NextEntry].frame == number ? &entries[m_NextEntry] : nullptr;

    const std::uint8_t left = InputState::Bit(MouseButton::Left);
    if (entry == nullptr)
    {
        if (m_MouseDown)
            frame.mouseButtonsUp = left; // finger 0 vanished without an end: the press is over
        m_MouseDown = false;
        // Clear leaves the held buttons as they were, so they must be zeroed here or the last
        // press would seem to go on.
        frame.mouseButtonsHeld = 0;
        return;
    }
    frame.touches.insert(frame.touches.end(), entry->touches.begin(), entry->touches.end());
    for (KeyCode key : entry->keys)
    {
        const auto index = InputState::Index(key);
        // An index past the set must not reach set, which would throw.
        if (key == KeyCode::None || index >= frame.keysDown.size())
            continue;
        frame.keysDown.set(index);
        frame.keysHeld.set(index);
    }

    const auto mouse = std::find_if(entry->touches.begin(), entry->touches.end(),
                                    [](const Touch& touch) { return touch.fingerId == 0; });
    bool down = false;
    if (mouse != entry->touches.end())
    {
        frame.mousePosition = mouse->position;
        // Moved and Stationary also count as down, so the button stays held between Began and the
        // end of the press.
        down = mouse->phase != TouchPhase::Ended && mouse->phase != TouchPhase::Canceled;
        if (mouse->phase == TouchPhase::Began)
            frame.mouseButtonsDown = left;
        // A release is reported only if the previous frame had the button down; a Canceled touch
        // drops the button without one.
        if (mouse->phase == TouchPhase::Ended && m_MouseDown)
            frame.mouseButtonsUp = left;
    }
    else if (m_MouseDown)
    {
        frame.mouseButtonsUp = left;
    }
    m_MouseDown = down;
    frame.mouseButtonsHeld = down ? left : 0;
}

bool ScriptedInput::Finished() const
{
    // The counter already points at the next frame: after a script ending at frame 2 has played 0,
    // 1 and 2 it is 3, and 3 > 2. An empty script is finished before any read.
    return m_Script.frames.empty() || m_NextFrame > m_Script.frames.back().frame;
}

} // namespace engine
