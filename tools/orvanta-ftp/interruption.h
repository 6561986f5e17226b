#pragma once

#include <QObject>

class QSocketNotifier;

namespace Orvanta::Tool {

/// @brief Turns the first SIGINT (Ctrl+C) into a signal on the main thread, so that a run can
/// stop cleanly; a second SIGINT ends the process at once, as it would without this. One at
/// a time; the default action is back when it is destroyed.
class Interruption final : public QObject
{
    Q_OBJECT

public:
    Interruption();
    ~Interruption() override;
    Q_DISABLE_COPY_MOVE(Interruption)

    bool wasInterrupted() const { return m_interrupted; }
    /// Ends the process as interrupted by SIGINT, as the shell expects of a program that
    /// stopped on Ctrl+C.
    [[noreturn]] static void endAsInterrupted();

Q_SIGNALS:
    void interrupted();

private:
    QSocketNotifier *m_notifier = nullptr;
    bool m_interrupted = false;
};

} // namespace Orvanta::Tool
