#pragma once

namespace engine::detail
{

// Raises a flag for as long as it lives, so a resolution that comes back to what it is still making is seen as
// circular, also when the making ends in an exception.
class BusyFlag final
{
public:
    explicit BusyFlag(bool& flag)
        : m_Flag(&flag)
    {
        *m_Flag = true;
    }
    ~BusyFlag() { *m_Flag = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool* m_Flag;
};

} // namespace engine::detail
