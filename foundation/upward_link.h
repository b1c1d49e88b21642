// How a lower library calls a higher one: an interface with a null default that the higher library's
// registration replaces at start-up.
#pragma once
#include <vector>

// What every link shares, so that a start-up check can find the links left at their null default.
class UpwardLinkBase {
public:
    UpwardLinkBase(const UpwardLinkBase&) = delete;
    UpwardLinkBase& operator=(const UpwardLinkBase&) = delete;

    // The service's name, for messages.
    const char* name() const { return serviceName; }
    // The folder whose registration installs it; null while no library provides it yet (its null default is then
    // what the program runs with).
    const char* provider() const { return providerFolder; }
    bool installed() const { return isInstalled; }

    // Every link of the program, in the order their libraries were initialised. Complete once the program's entry
    // runs; read only afterwards.
    static const std::vector<const UpwardLinkBase*>& all();

protected:
    UpwardLinkBase(const char* name, const char* provider);
    ~UpwardLinkBase();
    bool isInstalled = false;

private:
    const char* serviceName;
    const char* providerFolder;
};

// One upward service: the lower library declares `extern UpwardLink<IService> service;` beside the interface and
// defines it with its null default; the higher library calls `service.install(&itsOwn)` in its registration.
// Installing happens at start-up, before any thread uses the link (tests install fakes between tests); calls then
// read one pointer and allocate nothing.
template <class Interface>
class UpwardLink : public UpwardLinkBase {
public:
    // `nullDefault` answers until something is installed; it must outlive the link.
    UpwardLink(const char* name, const char* provider, Interface& nullDefault)
        : UpwardLinkBase(name, provider), fallback(&nullDefault), current(&nullDefault)
    {
    }

    Interface* operator->() const { return current; }
    Interface& operator*() const { return *current; }
    // The service in use (the null default when none is installed), so that a test can put it back later.
    Interface* get() const { return current; }

    // The caller keeps ownership and keeps the service alive while the link is used; null restores the default.
    void install(Interface* service)
    {
        current = service ? service : fallback;
        isInstalled = current != fallback;
    }

private:
    Interface* fallback;
    Interface* current;
};
