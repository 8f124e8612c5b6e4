#pragma once

#include "cubit/shared/cubit.h"

#include <QObject>
#include <vector>

// Records every state a holder publishes from the moment it is made.
template <class C> class StateRecorder {
public:
    using State = typename C::StateType;

    explicit StateRecorder(C& cubit)
    {
        QObject::connect(
            &cubit, &CubitBase::stateChanged, &m_context, [this, &cubit] { states.push_back(cubit.state()); });
    }

    // The variant index of each published state, in order.
    std::vector<size_t> kinds() const
    {
        std::vector<size_t> out;
        for (const auto& s : states)
            out.push_back(s.index());
        return out;
    }

    template <class Kind> const Kind& last() const { return std::get<Kind>(states.back()); }

    std::vector<State> states;

private:
    QObject m_context;
};

// The index of Kind among the records of a holder's State.
template <class Kind, class Variant> size_t kindOf()
{
    return Variant(std::in_place_type<Kind>).index();
}
