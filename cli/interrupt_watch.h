#pragma once
#include <QObject>
#include <functional>

// Ctrl+C (SIGINT) and a polite kill (SIGTERM) reach the event loop as a call of
// on_interrupt, so that a running procedure stops the way its busy button stops it instead
// of the process dying in the middle of a write. One watch per process.
class Interrupt_watch : public QObject {
  public:
    explicit Interrupt_watch(std::function<void()> on_interrupt);
    ~Interrupt_watch() override;
    Interrupt_watch(const Interrupt_watch&) = delete;
    Interrupt_watch& operator=(const Interrupt_watch&) = delete;

  private:
    std::function<void()> on_interrupt_;
};
