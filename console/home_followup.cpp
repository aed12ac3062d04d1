// The console opens the call follow-up screens above itself, handing each the current call's
// data and a read-only watch of the call, so a new call does not go unseen there.
#include "add_contact_screen.h"
#include "callinfo_screen.h"
#include "home_screen.h"
#include "schedule_screen.h"
#include "screen_stack.h"

void HomeScreen::openSchedule()
{
    if (!isShown() || busy()) return;
    stack().open(new ScheduleScreen(m_api, m_agent, ofCall(&CurrentCall::callId), ofCall(&CurrentCall::phone),
                                    &callWatch()));
}

void HomeScreen::openAddContact()
{
    if (!isShown() || busy()) return;
    stack().open(new AddContactScreen(m_api, m_agent, ofCall(&CurrentCall::phone),
                                      ofCall(&CurrentCall::contactName), ofCall(&CurrentCall::callId),
                                      &callWatch()));
}

void HomeScreen::openCallInfo()
{
    if (!isShown() || busy()) return;
    const std::optional<CurrentCall> &call = currentCall();
    if (!call || !call->callId) {
        toast(QStringLiteral("Sem chamada ativa para adicionar info."));
        return;
    }
    stack().open(new CallInfoScreen(m_api, *call->callId, call->phone, &callWatch()));
}
