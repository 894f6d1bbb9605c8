// The recording, scriptable platform without windows.
#include "core/headless_platform.h"

#include <algorithm>
#include <ctime>

namespace rastovec::core {

// Turns each call on a progress window into an event of the platform's record. It holds references
// to the platform and the owner, so both must outlive the window.
class HeadlessPlatform::Window : public ProgressWindow {
public:
    Window(HeadlessPlatform& platform, ProgressWindowOwner& owner, int64_t serial)
        : m_platform(platform), m_owner(owner), m_serial(serial) {}
    // Leaves the open list by pointer, so windows may close in any order and PressCancel cannot
    // reach one that is gone.
    ~Window() override {
        auto& open = m_platform.m_openWindows;
        open.erase(std::remove(open.begin(), open.end(), this), open.end());
        m_platform.Record(EventType::ProgressDestroy, {}, m_serial);
    }
    void SetCaption(std::string_view text) override {
        m_platform.Record(EventType::ProgressCaption, std::string(text));
    }
    void SetItemText(int controlId, std::string_view text) override {
        m_platform.Record(EventType::ProgressItem, std::string(text), controlId);
    }
    void SetRange(uint16_t lower, uint16_t upper) override {
        m_platform.Record(EventType::ProgressRange, {}, lower, upper);
    }
    void SetPos(int position) override {
        m_platform.Record(EventType::ProgressPos, {}, position);
    }
    void ShowTips() override { m_platform.Record(EventType::ProgressTips); }

    ProgressWindowOwner& Owner() { return m_owner; }

private:
    HeadlessPlatform& m_platform;
    ProgressWindowOwner& m_owner;
    int64_t m_serial;
};

HeadlessPlatform::HeadlessPlatform() = default;
HeadlessPlatform::~HeadlessPlatform() = default;

// With recording off only the event is dropped; callers keep their own state (pump count, status
// texts, open windows) outside this method.
void HeadlessPlatform::Record(EventType type, std::string text, int64_t v1, int64_t v2) {
    if (!m_bRecording) return;
    m_events.push_back(Event{type, std::move(text), v1, v2});
}

std::vector<HeadlessPlatform::Event> HeadlessPlatform::EventsOf(EventType type) const {
    std::vector<Event> out;
    for (const Event& e : m_events)
        if (e.type == type) out.push_back(e);
    return out;
}

std::vector<std::string> HeadlessPlatform::TextsOf(EventType type) const {
    std::vector<std::string> out;
    for (const Event& e : m_events)
        if (e.type == type) out.push_back(e.text);
    return out;
}

std::string HeadlessPlatform::StatusText(StatusPane pane) const {
    return m_status[pane == StatusPane::Message ? 0 : 1];
}

// Turns the relative count into an absolute pump number: after 5 pumps, n = 3 stores 8, which the
// third pump from now reaches. A negative n clears the script as 0 does, and a new call replaces
// the earlier one.
void HeadlessPlatform::CancelAtCheck(int64_t n) {
    m_nCancelAtPump = n > 0 ? m_nPumps + n : 0;
}

void HeadlessPlatform::PressCancel() {
    // With no window open the press is lost and leaves no event.
    if (m_openWindows.empty()) return;
    // Recorded before the owner is told, so events caused by its OnCancel follow the press in the
    // record.
    Record(EventType::CancelPressed, {}, m_nPumps);
    m_openWindows.back()->Owner().OnCancel();
}

void HeadlessPlatform::AdvanceClock(int64_t seconds) {
    // Without a fake clock, the current real time becomes its start; from then on Now() no longer
    // follows real time.
    if (!m_fakeTime) m_fakeTime = static_cast<int64_t>(std::time(nullptr));
    *m_fakeTime += seconds;
}

MessageBoxAnswer HeadlessPlatform::MessageBox(std::string_view text, MessageBoxKind kind) {
    MessageBoxAnswer answer = MessageBoxAnswer::Ok;
    // A plain OK box takes no answer from the queue, so scripts queue answers for questions only.
    if (kind != MessageBoxKind::Ok) {
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        } else {
            answer = m_defaultAnswer;
        }
        // A Yes/No box has no Cancel button; a script that says Cancel there means No.
        if (kind == MessageBoxKind::YesNo && answer != MessageBoxAnswer::Yes) answer = MessageBoxAnswer::No;
        // For a Yes/No box the line above has already settled on Yes or No, so this changes only
        // the other question kinds.
        if (answer == MessageBoxAnswer::Ok) answer = MessageBoxAnswer::Yes;
    }
    Record(EventType::MessageBox, std::string(text), static_cast<int64_t>(kind), static_cast<int64_t>(answer));
    return answer;
}

void HeadlessPlatform::SetStatusText(StatusPane pane, std::string_view text) {
    // Kept even when recording is off, so StatusText still answers on a quiet platform.
    m_status[pane == StatusPane::Message ? 0 : 1] = text;
    Record(EventType::StatusText, std::string(text), static_cast<int64_t>(pane));
}

void HeadlessPlatform::BeginWaitCursor() { Record(EventType::WaitCursorBegin); }
void HeadlessPlatform::EndWaitCursor() { Record(EventType::WaitCursorEnd); }

bool HeadlessPlatform::OpenUrl(std::u16string_view address) {
    Record(EventType::OpenUrl, ToUtf8(address), m_bOpenUrlResult ? 1 : 0);
    return m_bOpenUrlResult;
}

bool HeadlessPlatform::StartProcess(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& arg : argv) text += arg + '\n';
    Record(EventType::StartProcess, std::move(text), m_bStartProcessResult ? 1 : 0);
    return m_bStartProcessResult;
}

void HeadlessPlatform::ShowInfoWindow(std::string_view title, const std::vector<InfoRow>& rows) {
    std::string text(title);
    text += '\n';
    for (const InfoRow& row : rows) text += row.label + '\t' + row.value + '\n';
    Record(EventType::InfoWindow, std::move(text));
}

std::unique_ptr<ProgressWindow> HeadlessPlatform::CreateProgressWindow(ProgressWindowOwner& owner) {
    auto window = std::make_unique<Window>(*this, owner, ++m_nWindowSerial);
    // The list holds a plain pointer while the caller owns the window; the newest is at the back,
    // where PressCancel looks.
    m_openWindows.push_back(window.get());
    Record(EventType::ProgressCreate, {}, m_nWindowSerial);
    return window;
}

void HeadlessPlatform::PumpMessages() {
    ++m_nPumps;
    if (m_bRecording) Record(EventType::Pump, {}, m_nPumps);  // no empty text made per checkpoint
    // The clock moves before any Cancel, so an owner asking Now() in OnCancel sees the new time:
    // from 100 with a step of 5, the first pump gives 105.
    if (m_fakeTime) *m_fakeTime += m_clockStepPerPump;
    if (m_nCancelAtPump != 0 && m_nPumps == m_nCancelAtPump) {
        // Cleared before the press, so a new CancelAtCheck made inside OnCancel is not wiped. The
        // script is spent even when no window is open.
        m_nCancelAtPump = 0;
        PressCancel();
    } else if (m_cancelPoll && m_cancelPoll()) {
        // The poll is not asked on the pump where the script fires, and it presses again at each
        // later pump while it returns true.
        PressCancel();
    }
}

int64_t HeadlessPlatform::Now() {
    return m_fakeTime ? *m_fakeTime : static_cast<int64_t>(std::time(nullptr));
}

}  // namespace rastovec::core
