#pragma once

#include <QCoroTask>
#include <QObject>
#include <utility>

// The part of every state holder that Qt needs: its signal. Screens connect to
// stateChanged() and read state(); they see only states published after they
// connected.
class CubitBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void stateChanged();
};

// A state holder: holds one immutable state record (a std::variant of the area's
// records) and publishes a new one for every change. A record equal to the one
// held is not published.
template <class State>
class Cubit : public CubitBase {
public:
    using StateType = State;

    explicit Cubit(State initial) : state_(std::move(initial)) {}

    const State& state() const { return state_; }

    template <class Kind>
    bool holds() const { return std::holds_alternative<Kind>(state_); }

protected:
    void publish(State next)
    {
        if (next == state_) return;
        state_ = std::move(next);
        emit stateChanged();
    }

private:
    State state_;
};
