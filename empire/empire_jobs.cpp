// The job queue and the meeting job.
#include "empire/internal/empire_jobs.h"

#include <cstdio>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/localisation.h"
#include "universe/generic_object.h"

namespace {

// "#link:h:emp:<id>#<contact text>#c:<AARRGGBB>#<name>#c##link#": a link to the empire in its colour.
std::wstring contactText(const empire& met)
{
    wchar_t colour[16];
    // Padding to eight hex digits keeps leading zeros, so 0x00FF8000 gives "00FF8000"; with the
    // terminator that fills 9 of the 16 places.
    std::swprintf(colour, 16, L"%08X", unsigned(met.color));
    return L"#link:h:emp:" + std::to_wstring(unsigned(met.ID)) + L"#" + translate(L"#EM_Contact") + L"#c:" + colour +
           L"#" + met.name + L"#c##link#";
}

} // namespace

void meetMask::run(empire& target)
{
    const uint32_t old = target.getMetMask();
    const uint32_t now = old | bits;
    if (now == old)
        return;
    target.setMetMask(now);
    for (int i = 0, n = getEmpireCount(); i < n; ++i) {
        const empire* other = getEmpire(i);
        // With `old` 0b0011 and `bits` 0b0110, an empire with mask 0b0100 is new, while 0b0010 was
        // met before.
        const bool isNew = (other->mask & bits) && !(other->mask & old);
        // As a signed byte an ID from 128 to 255 is negative, so those empires and ID 0 are marked
        // as met without a message.
        if (isNew && static_cast<signed char>(other->ID) > 0)
            target.addMessage(contactText(*other), "misc", 10, 0);
    }
}

void empire::addJob(empJob* job)
{
    RWLockGuard hold(memberLock(lockJobs), true);
    jobs.emplace_back(job);
}

void empire::runJobs()
{
    // A job queued by a running job joins the back and still runs in this call, which returns once
    // the queue is empty.
    for (;;) {
        std::unique_ptr<empJob> next;
        {
            // Released before the job runs, so that the job can queue more.
            RWLockGuard hold(memberLock(lockJobs), true);
            if (jobs.empty())
                return;
            next = std::move(jobs.front());
            jobs.pop_front();
        }
        next->run(*this);
    }
}

// The reference keeps the object alive while the job waits; the destructor drops it, whether or
// not the job ran.
regObject::regObject(generic_object* object, bool add) : held(object), adding(add) { held->addRef(); }

regObject::~regObject() { releaseObject(held); }

void regObject::run(empire& target) { target.applyObjectRegistration(held, adding); }
