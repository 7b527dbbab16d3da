#pragma once

#include "engine/platform/IPreferences.h"

#include <functional>
#include <map>
#include <string>

namespace engine
{

/// Preferences held in memory, for tests. What was saved is kept apart from what was set, so a test can play a
/// restart after a crash (DiscardUnsaved) and see what a real store would still hold.
class MemoryPreferences final : public IPreferences
{
public:
    void Set(std::string_view key, PreferenceValue value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    [[nodiscard]] bool Save() override;

    // Back to the state of the last successful Save.
    void DiscardUnsaved() { m_Values = m_Saved; }
    // While set, Save fails (and logs) as a full disk would.
    void SetSaveFails(bool fails) { m_SaveFails = fails; }

    [[nodiscard]] std::optional<PreferenceValue> Find(std::string_view key) const override;
    [[nodiscard]] int SaveCount() const { return m_SaveCount; } // successful ones

private:
    using Map = std::map<std::string, PreferenceValue, std::less<>>;

    Map m_Values;
    Map m_Saved;
    int m_SaveCount = 0;
    bool m_SaveFails = false;
};

} // namespace engine
