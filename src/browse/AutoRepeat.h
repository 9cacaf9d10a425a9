#pragma once

// The rhythm of a button that repeats while it is held: it acts once on the press, waits ten ticks
// of its 50-millisecond timer, then acts on every tick until it is released. The first repetition
// thus comes about 550 milliseconds after the press.
class AutoRepeat
{
public:
    static constexpr int kTickMilliseconds = 50;
    static constexpr int kWaitTicks = 10;

    // The button was pressed: it acts now and the timer starts.
    void press()
    {
        m_countdown = kWaitTicks;
        m_running = true;
    }
    // One tick of the timer; true when the button acts on it.
    bool tick()
    {
        if (!m_running)
            return false;
        if (m_countdown > 0) {
            --m_countdown;
            return false;
        }
        return true;
    }
    void release() { m_running = false; }
    bool running() const { return m_running; }

private:
    int m_countdown = 0;
    bool m_running = false;
};
