#pragma once

// A client's place with the request scheduler: registered when made, left
// when it goes. The client keeps one and sets its state through it; after
// an early Unregister, or once the scheduler has gone, it does nothing, so
// a slot is never given back twice (and never one a newcomer has taken
// since).

#include "comm/scheduler.h"

#include <QPointer>

class TSchClient {
public:
    TSchClient() = default;
    // Registers with Sch (state csRegistered); Registered() tells whether a
    // slot was free.
    TSchClient(TScheduler& Sch, QObject* Owner, TOnGiveNextReq OnGiveNextReq,
               TOnReceiveAnswer OnReceiveAnswer, TOnInvListChanged OnInvListChanged);
    ~TSchClient() { Unregister(); }
    TSchClient(TSchClient&& Other) noexcept;
    // Leaves the scheduler of this one first, then takes over Other's place.
    TSchClient& operator=(TSchClient&& Other) noexcept;
    TSchClient(const TSchClient&) = delete;
    TSchClient& operator=(const TSchClient&) = delete;

    // Holds a slot of a scheduler that still exists.
    bool Registered() const { return sch_ && slot_ >= 0; }
    // The slot; -1 when not registered.
    int Slot() const { return Registered() ? slot_ : -1; }
    // The scheduler it was made with, while that exists.
    TScheduler* Scheduler() const { return sch_.data(); }

    // The client's state in the scheduler; 0 when not registered.
    int State() const;
    // Sets a TSchClientState; returns the state actually set (an exclusive
    // state may be refused), 0 when not registered.
    int SetState(int State);
    // The client's window took another caption: the scheduler's watchers
    // (the Windows menu) are told. Nothing when not registered.
    void ItemChanged() const;

    // Leaves the scheduler; an answer still on its way is dropped there.
    // Later calls, and the destructor, do nothing.
    void Unregister();

private:
    QPointer<TScheduler> sch_;
    int slot_ = -1;
};
