/*
 * Forwards a client's state calls to its scheduler slot, held from construction until Unregister
 * or destruction; a moved-from client keeps a null scheduler and slot -1, so every call on it, and
 * its destructor, does nothing.
 */
#include "comm/sch_client.h"

#include <utility>

TSchClient::TSchClient(TScheduler& Sch, QObject* Owner, TOnGiveNextReq OnGiveNextReq,
                       TOnReceiveAnswer OnReceiveAnswer, TOnInvListChanged OnInvListChanged)
    : sch_(&Sch)
    , slot_(Sch.Register(Owner, std::move(OnGiveNextReq), std::move(OnReceiveAnswer),
                         std::move(OnInvListChanged)))
{
}

TSchClient::TSchClient(TSchClient&& Other) noexcept
    : sch_(std::exchange(Other.sch_, nullptr))
    , slot_(std::exchange(Other.slot_, -1))
{
}

TSchClient& TSchClient::operator=(TSchClient&& Other) noexcept
{
    if (this != &Other) {
        // Gives back this client's own slot first; overwriting sch_ and slot_ without it would
        // leave that slot held in the scheduler.
        Unregister();
        sch_ = std::exchange(Other.sch_, nullptr);
        slot_ = std::exchange(Other.slot_, -1);
    }
    return *this;
}

int TSchClient::State() const
{
    return Registered() ? sch_->GetState(slot_) : 0;
}

int TSchClient::SetState(int State)
{
    return Registered() ? sch_->SetState(slot_, State) : 0;
}

void TSchClient::ItemChanged() const
{
    if (Registered())
        sch_->ItemChanged(slot_);
}

void TSchClient::Unregister()
{
    // Forgotten before the scheduler's change notice, so a call back from
    // there finds no slot.
    const int slot = std::exchange(slot_, -1);
    if (sch_ && slot >= 0)
        sch_->Unregister(slot);
}
