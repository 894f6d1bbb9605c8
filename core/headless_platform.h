// A platform without windows, for the model's tests (and, quiet, the default before a front end
// installs its own). It records every call in order, answers questions from a script, presses
// Cancel at a chosen CheckCancel and can read time from a fake clock.
#pragma once

#include "core/platform.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace rastovec::core {

class HeadlessPlatform : public Platform {
public:
    enum class EventType {
        MessageBox,      // text, value1 = kind, value2 = answer given
        StatusText,      // text, value1 = pane
        WaitCursorBegin,
        WaitCursorEnd,
        OpenUrl,         // text (UTF-8), value1 = 1 when it succeeded
        ProgressCreate,  // value1 = window serial number
        ProgressCaption, // text
        ProgressItem,    // text, value1 = control id
        ProgressRange,   // value1 = lower, value2 = upper
        ProgressPos,     // value1 = position
        ProgressTips,
        ProgressDestroy, // value1 = window serial number
        Pump,            // value1 = pump count so far (1-based)
        CancelPressed,   // value1 = pump count at which Cancel was pressed
        StartProcess,    // text = the arguments, each ended by "\n"; value1 = 1 when started
        InfoWindow,      // text = the title, then "label\tvalue" for each row, each ended by "\n"
    };
    struct Event {
        EventType type;
        std::string text;
        int64_t value1 = 0;
        int64_t value2 = 0;
    };

    HeadlessPlatform();
    ~HeadlessPlatform() override;

    // --- scripting ---
    // Answers for the next questions, in order; when none is queued, a question gets
    // m_defaultAnswer (adjusted to the box: Ok for an OK box).
    void QueueAnswer(MessageBoxAnswer answer) { m_answers.push_back(answer); }
    void SetDefaultAnswer(MessageBoxAnswer answer) { m_defaultAnswer = answer; }
    // Presses Cancel of the newest open progress window at the n-th pump from now (1-based),
    // that is the n-th CheckCancel. 0 clears the script.
    void CancelAtCheck(int64_t n);
    // Presses Cancel of the newest open progress window now (as a user's click would).
    void PressCancel();
    // A fake clock: Now() returns this value until changed; without it Now() is the real time.
    void UseFakeClock(int64_t seconds) { m_fakeTime = seconds; }
    void AdvanceClock(int64_t seconds);
    // Seconds the fake clock moves on at each pump (0: it stands still).
    void SetClockStepPerPump(int64_t seconds) { m_clockStepPerPump = seconds; }
    void SetHasStatusBar(bool has) { m_bHasStatusBar = has; }
    void SetOpenUrlResult(bool ok) { m_bOpenUrlResult = ok; }
    void SetStartProcessResult(bool ok) { m_bStartProcessResult = ok; }
    // Polled at every pump: when it says true, Cancel of the newest progress window is pressed
    // (as a user's click during a long run would).
    void SetCancelPoll(std::function<bool()> poll) { m_cancelPoll = std::move(poll); }
    // Whether calls are recorded (tests) or only carried out (the quiet default platform, where
    // a long run would record millions of checkpoints).
    void SetRecording(bool record) { m_bRecording = record; }

    // --- the record ---
    const std::vector<Event>& Events() const { return m_events; }
    void ClearEvents() { m_events.clear(); }
    std::vector<Event> EventsOf(EventType type) const;
    std::vector<std::string> TextsOf(EventType type) const;
    // Last text shown in a status pane ("" when none).
    std::string StatusText(StatusPane pane) const;
    int64_t PumpCount() const { return m_nPumps; }
    int OpenProgressWindows() const { return static_cast<int>(m_openWindows.size()); }

    // --- Platform ---
    MessageBoxAnswer MessageBox(std::string_view text, MessageBoxKind kind) override;
    bool HasStatusBar() const override { return m_bHasStatusBar; }
    void SetStatusText(StatusPane pane, std::string_view text) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool OpenUrl(std::u16string_view address) override;
    // Starts nothing: records the arguments and answers SetStartProcessResult's value.
    bool StartProcess(const std::vector<std::string>& argv) override;
    std::unique_ptr<ProgressWindow> CreateProgressWindow(ProgressWindowOwner& owner) override;
    void PumpMessages() override;
    int64_t Now() override;
    void ShowInfoWindow(std::string_view title, const std::vector<InfoRow>& rows) override;

private:
    class Window;
    friend class Window;
    void Record(EventType type, std::string text = {}, int64_t v1 = 0, int64_t v2 = 0);

    std::vector<Event> m_events;
    std::deque<MessageBoxAnswer> m_answers;
    MessageBoxAnswer m_defaultAnswer = MessageBoxAnswer::Yes;
    std::vector<Window*> m_openWindows;
    int64_t m_nPumps = 0;
    int64_t m_nCancelAtPump = 0;
    std::optional<int64_t> m_fakeTime;
    int64_t m_clockStepPerPump = 0;
    int64_t m_nWindowSerial = 0;
    bool m_bHasStatusBar = true;
    bool m_bRecording = true;
    bool m_bOpenUrlResult = true;
    bool m_bStartProcessResult = true;
    std::string m_status[2];
    std::function<bool()> m_cancelPoll;
};

}  // namespace rastovec::core
