/*
 * Keeps a module's language libraries under one current language code, reads texts from them and
 * reloads them when the code changes. The first addResource takes the code from the registry;
 * changeLanguage tries a new code on the registered libraries before it reloads any of them, and
 * listeners hear the outcome last. Text reads, loads and swaps of the code take one module-wide
 * lock that is not recursive, so it is held in short scopes and released before listeners are
 * called. Change requests reach the owning thread through a dispatcher or a queue.
 */
#include "base/Nls.h"

#include "base/MessageService.h"

#include "base/NlsLanguage.h"
#include "base/NlsMessageWindow.h"
#include "base/NlsResource.h"
#include "base/NlsThrow.h"
#include "base/QSemaphoreLock.h"

#include "platform/registry/Registry.h"

#include <condition_variable>
#include <deque>
#include <new>

namespace Quorin {

namespace {

// Module-wide state.
struct ManagerState {
    // Holds the manager made by Instance(); private managers, such as the message service's, do
    // not appear here, yet they share the lock below.
    std::atomic<vCNls*> instance{nullptr};
    CQSemaphore lock; // the manager's lock; not recursive
    // Atomic because switchOffVersionCheck writes it without the lock, from inside operations that
    // already hold it.
    std::atomic<bool> versionCheck{true};

    // Guards the queue and the dispatcher. Separate from the manager's lock, so the language
    // thread can hand over a request while a library is loading.
    std::mutex requestMutex;
    std::condition_variable requestArrived;
    std::deque<vCNls::Task> requests;
    vCNls::Dispatcher dispatcher;
};

// Owns the module-wide state and frees it when the module is unloaded (or
// the program ends), so that nothing is left without an owner once the
// module's image is gone. While a manager still lives its language thread may
// run and must find the state intact: it is then kept.
struct StateOwner {
    ManagerState* state = new ManagerState;
    ~StateOwner()
    {
        if (state->instance.load() == nullptr) {
            delete state;
            state = nullptr;
        }
    }
};

ManagerState& state()
{
    static StateOwner owner;
    if (owner.state == nullptr) // asked for again while the module ends
        owner.state = new ManagerState;
    return *owner.state;
}

using Lock = CQSemaphoreLock;

} // namespace

vCNls::vCNls()
{
    try {
        m_poNlsLanguage = std::make_unique<vCNlsLanguage>();
    } catch (const std::bad_alloc&) {
        NLS_THROW(MemoryException, 1, "vCNls", "vCNls::vCNls 1");
    }
}

vCNls::~vCNls()
{
    // Ends the language thread before anything it could hand over is gone.
    if (m_window)
        m_window->stop();
    m_window.reset();
    // Goes by ownership, not by reference count: libraries still referenced are deleted too, so
    // text handles kept by callers are invalid from here on.
    for (vCNlsText* handle : m_resources) {
        delete handle->getResource();
        delete handle;
    }
    m_resources.clear();
    // Goes after the libraries, which were given a plain pointer to this object in addResource.
    m_poNlsLanguage.reset();
}

vCNls* vCNls::Instance(bool startThread)
{
    ManagerState& s = state();
    if (vCNls* existing = s.instance.load())
        return existing;
    Lock guard(s.lock);
    // A second look under the lock, because another thread may have created the manager in the
    // meantime.
    if (vCNls* existing = s.instance.load())
        return existing;
    vCNls* manager = nullptr;
    try {
        manager = new vCNls();
    } catch (const std::bad_alloc&) {
        NLS_THROW(MemoryException, 1, "vCNls", "vCNls::Instance 1");
    }
    // Counts just for the call that creates the manager; a later Instance(true) does not add a
    // thread to a manager made without one.
    if (startThread) {
        try {
            auto window = std::make_unique<vCNlsMessageWindow>();
            if (window->start(&vCNls::postLanguageRequest))
                manager->m_window = std::move(window);
        } catch (...) {
            // without a language thread the module still reads its texts
        }
    }
    // Stored once the window is in place, so readers without the lock find a finished manager. The
    // lock is still held during the calls below, so none of them may take it.
    s.instance.store(manager);
    // From now on the module's exceptions take their texts from the message
    // service, in the module's language.
    CQMessageService::installAsExceptionTextSource();
    CQMessageService::installAsExceptionTraceSink();
    CQMessageService::followNewManager(manager);
    return manager;
}

// The pointer is emptied before the destructor runs, so a lookup during the teardown does not find
// the dying manager. Without a manager this does nothing, and a later Instance() builds a new one.
void vCNls::releaseInstance() { delete state().instance.exchange(nullptr); }

vCNlsText* vCNls::addResource(const CQString& basePath, HINSTANCE& module)
{
    // A library registered already gains a reference. Looked up without an
    // exception, since not being registered yet is the usual case.
    for (vCNlsText* handle : m_resources)
        if (handle->getResource()->getName() == basePath) {
            // The module argument plays no part for a known path. Each such call needs its own
            // releaseResource: two addResource calls give a count of 2 and the same handle.
            vCNlsResource* library = handle->getResource();
            library->setReferenceCount(library->getReferenceCount() + 1);
            return handle;
        }

    vCNlsResource* library = nullptr;
    vCNlsText* handle = nullptr;
    try {
        library = new vCNlsResource(false);
    } catch (const std::bad_alloc&) {
        NLS_THROW(MemoryException, 1, "vCNlsResource", "vCNls::addResource 1");
    }
    try {
        handle = new vCNlsText();
    } catch (const std::bad_alloc&) {
        // Nothing owns the library yet, so it is freed before the exception leaves.
        delete library;
        NLS_THROW(MemoryException, 2, "vCNlsText", "vCNls::addResource 2");
    }

    // Tells the handler below whether the list already holds the handle, which must then come out
    // before it is deleted.
    bool appended = false;
    try {
        vCNlsResource::setVersionCheck(state().versionCheck);
        library->setName(basePath);
        // changeLanguage takes the lock itself and calls listeners, so it has to run before any
        // guard here. With no library registered yet it just sets the code and notifies, which is
        // how the message service learns the first language.
        if (m_poNlsLanguage->getLanguage().empty())
            changeLanguage(readRegistryLanguage());
        if (module != nullptr)
            vCNlsResource::setDefaultModule(module);
        else
            vCNlsResource::getAndCheckExeVersionInfo();
        library->setLanguage(m_poNlsLanguage.get());
        library->setReferenceCount(1);
        handle->setResource(library);
        {
            // The guard covers the append alone, as the notifications further down must run
            // without the lock.
            Lock guard(state().lock);
            m_resources.push_back(handle);
        }
        appended = true;

        CQString path;
        // A missing file is no failure for the caller: listeners are told, and the handle stays
        // registered so that a later language change can load the library. Previous and requested
        // code are the same, since no change is under way.
        if (!library->getResourceFilename(path)) {
            const CQString code = m_poNlsLanguage->getLanguage();
            notifyResourceCouldNotBeLoaded(code, code, path);
        } else {
            CQString programVersion, libraryVersion, libraryPath;
            // A version mismatch likewise leaves the library registered but not loaded. If the
            // check throws instead, the handler below undoes the registration.
            if (!library->checkVersion(programVersion, libraryVersion, libraryPath)) {
                notifyInvalidVersion(programVersion, libraryVersion, libraryPath);
            } else {
                Lock guard(state().lock);
                library->load();
            }
        }
        return handle;
    } catch (...) {
        if (appended) {
            Lock guard(state().lock);
            for (auto it = m_resources.begin(); it != m_resources.end(); ++it)
                if (*it == handle) {
                    m_resources.erase(it);
                    break;
                }
        }
        delete library;
        delete handle;
        throw;
    }
}

void vCNls::releaseResource(vCNlsText* handle)
{
    Lock guard(state().lock);
    // Looked up before the handle is used, so a handle released earlier ends in ResourceNotFound
    // instead of a read of freed memory.
    const std::uint32_t index = getResourceId(handle);
    vCNlsResource* library = handle->getResource();
    // The last reference frees library and handle; a count of 2 merely drops to 1. Erasing moves
    // later entries down by one, so indexes obtained from getResourceId before this are no longer
    // valid.
    if (library->getReferenceCount() < 2) {
        m_resources.erase(m_resources.begin() + index);
        delete library;
        delete handle;
    } else {
        library->setReferenceCount(library->getReferenceCount() - 1);
    }
}

// Takes no lock, because the methods here that call it already hold it and a second take is not
// possible.
std::uint32_t vCNls::getResourceId(const vCNlsText* handle)
{
    // Compares pointers only: a stale or foreign handle is refused without
    // being touched.
    if (m_resources.empty())
        NLS_THROW(ResourceNotFound, 1, "there is no resource available", "vCNls::getResourceId 1");
    for (std::size_t i = 0; i < m_resources.size(); ++i)
        if (m_resources[i] == handle)
            return static_cast<std::uint32_t>(i);
    NLS_THROW(ResourceNotFound, 2, "lResourceHandle not in resource list", "vCNls::getResourceId 2");
}

// Adds no reference, unlike addResource with a known path, so its result must not be paired with a
// releaseResource of its own.
vCNlsText* vCNls::getResourceHandle(const CQString& basePath)
{
    if (m_resources.empty())
        NLS_THROW(ResourceNotFound, 1, "there is no resource available", "vCNls::getResourceHandle 1");
    for (vCNlsText* handle : m_resources)
        if (handle->getResource()->getName() == basePath)
            return handle;
    NLS_THROW(ResourceNotFound, 2, "wszResource not in resource list", "vCNls::getResourceHandle 2");
}

vCNlsText* vCNls::getResourceHandle(std::uint32_t index)
{
    if (index >= m_resources.size())
        NLS_THROW(ResourceNotFound, 3, "there is no resource available", "vCNls::getResourceHandle 3");
    return m_resources[index];
}

HINSTANCE vCNls::getModuleHandle(vCNlsText* handle)
{
    Lock guard(state().lock);
    // Lookup and use share one guard, so the index cannot go stale in between. The module returned
    // belongs to the current load; callers fetch it again after a language change.
    return m_resources[getResourceId(handle)]->getResource()->getModuleHandle();
}

void vCNls::attachMenu(vCNlsText* handle, HWND window, std::uint32_t menuId)
{
    Lock guard(state().lock);
    m_resources[getResourceId(handle)]->getResource()->attachMenu(window, menuId);
}

void vCNls::attachDialog(vCNlsText* handle, HWND dialog, std::uint32_t dialogId, bool matchById)
{
    Lock guard(state().lock);
    m_resources[getResourceId(handle)]->getResource()->attachDialog(dialog, dialogId, matchById);
}

void vCNls::detachMenu(HWND window)
{
    Lock guard(state().lock);
    for (vCNlsText* handle : m_resources)
        if (handle->getResource()->detachMenu(window))
            return;
    NLS_THROW(ItemNotAttached, 1, "hwndMainWindow not found", "vCNls::detachMenu 1");
}

bool vCNls::detachDialog(vCNlsText* handle, HWND dialog)
{
    Lock guard(state().lock);
    return m_resources[getResourceId(handle)]->getResource()->detachDialog(dialog);
}

CQString& vCNls::readNlsText(CQString& out, const CQString& text, std::int32_t style, const CQString& p1,
                             const CQString& p2, const CQString& p3, const CQString& p4, const CQString& p5,
                             const CQString& p6, const CQString& p7, const CQString& p8, const CQString& p9,
                             const CQString& p10)
{
    Lock guard(state().lock);
    // A temporary formatter is enough, as the text comes from the caller. This works with no
    // library registered, which the message service's private manager relies on.
    vCNlsText formatter;
    return formatter.formatText(out, text, style, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10);
}

CQString& vCNls::readNlsText(CQString& out, vCNlsText* handle, std::uint32_t id, const CQString& p1, const CQString& p2,
                             const CQString& p3, const CQString& p4, const CQString& p5, const CQString& p6,
                             const CQString& p7, const CQString& p8, const CQString& p9, const CQString& p10)
{
    Lock guard(state().lock);
    vCNlsText* registered = m_resources[getResourceId(handle)];
    return registered->formatId(out, registered->getResource(), id, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10);
}

CQString& vCNls::readNlsText(CQString& out, vCNlsText* handle, std::uint32_t id)
{
    Lock guard(state().lock);
    // The overload with parameters has no default for p1, so a call with just out, handle and id
    // lands here and gets the text unformatted.
    vCNlsText* registered = m_resources[getResourceId(handle)];
    return registered->loadRaw(out, registered->getResource(), id);
}

CQString& vCNls::getLanguage(CQString& code)
{
    Lock guard(state().lock);
    if (!m_poNlsLanguage)
        NLS_THROW(AttributeNotAvailable, 1, "m_poNlsLanguage", "vCNls::getLanguage 1");
    // Having no language is reported as an exception, not as an empty code. This is the state
    // before the first addResource or changeLanguage.
    if (m_poNlsLanguage->getLanguage().empty())
        NLS_THROW(AttributeNotAvailable, 2, "m_poNlsLanguage->getLanguage()", "vCNls::getLanguage 2");
    code = m_poNlsLanguage->getLanguage();
    return code;
}

void vCNls::setVersionCheck(bool on)
{
    Lock guard(state().lock);
    state().versionCheck = on;
    // The libraries' switch is module-wide as well; it follows once one is registered.
    if (!m_resources.empty())
        vCNlsResource::setVersionCheck(on);
}

bool vCNls::isVersionCheck() { return state().versionCheck; }

void vCNls::switchOffVersionCheck()
{
    state().versionCheck = false;
    vCNlsResource::setVersionCheck(false);
}

void vCNls::registerListener(vCNlsListener* listener)
{
    // Duplicates are not filtered: a listener entered twice is called twice, and one
    // unregisterListener removes both entries. The listener is not owned and must unregister
    // before it goes away.
    try {
        std::lock_guard<std::mutex> guard(m_listenerMutex);
        m_listeners.push_back(listener);
    } catch (...) {}
}

void vCNls::unregisterListener(vCNlsListener* listener)
{
    try {
        std::lock_guard<std::mutex> guard(m_listenerMutex);
        for (auto it = m_listeners.begin(); it != m_listeners.end();) {
            if (*it != listener) {
                ++it;
            } else if (m_notifyDepth > 0) {
                *it++ = nullptr; // swept after the notification
            } else {
                // Erasing is allowed just while no notification runs, since it moves later entries
                // to other indexes.
                it = m_listeners.erase(it);
            }
        }
    } catch (...) {}
}

// Calls each listener without holding the mutex, so a callback may register, unregister or start
// another notification. Positions stay fixed meanwhile: if A of A, B, C unregisters itself, the
// list reads null, B, C and index 1 is still B; with A erased at once, B would be skipped.
template <class Call>
void vCNls::notify(Call call)
{
    std::size_t count;
    {
        std::lock_guard<std::mutex> guard(m_listenerMutex);
        ++m_notifyDepth;
        count = m_listeners.size();
    }
    // Listeners added during the notification are not called this time; one
    // removed during it (by itself or another) is not called any more.
    for (std::size_t i = 0; i < count; ++i) {
        vCNlsListener* listener;
        {
            std::lock_guard<std::mutex> guard(m_listenerMutex);
            listener = i < m_listeners.size() ? m_listeners[i] : nullptr;
        }
        if (listener == nullptr)
            continue;
        try {
            call(listener);
        } catch (...) {
            // one failing listener does not keep the others from hearing
        }
    }
    std::lock_guard<std::mutex> guard(m_listenerMutex);
    // Swept by the outermost notification alone; a nested one would move entries under the outer
    // loop.
    if (--m_notifyDepth == 0)
        std::erase(m_listeners, nullptr);
}

void vCNls::notifyLanguageChanged()
{
    notify([this](vCNlsListener* l) { l->updateLanguageChanged(this); });
}

void vCNls::notifyResourceCouldNotBeLoaded(const CQString& previous, const CQString& requested, const CQString& path)
{
    notify([&](vCNlsListener* l) { l->indicateResourceCouldNotBeLoaded(this, previous, requested, path); });
}

void vCNls::notifyInvalidVersion(const CQString& programVersion, const CQString& libraryVersion, const CQString& path)
{
    notify([&](vCNlsListener* l) { l->indicateInvalidVersion(this, programVersion, libraryVersion, path); });
}

// Works in two passes, so that one unsuitable library keeps the old language for them all: first
// each library is checked under the new code, then each is loaded. Setting the current code again
// is not skipped; it reloads and notifies. Must be called without the lock.
void vCNls::changeLanguage(const CQString& code)
{
    CQString previous;
    {
        Lock guard(state().lock);
        previous = m_poNlsLanguage->getLanguage();
        // Set before the checks because the libraries share this language object and find their
        // file names through it.
        m_poNlsLanguage->setLanguage(code);
    }
    // Takes the lock itself, so it may run just where no guard is held. It is called before the
    // listeners are told, so one that asks for the language gets the code still in force.
    auto restore = [&] {
        Lock guard(state().lock);
        m_poNlsLanguage->setLanguage(previous);
    };
    // The code becomes part of file names: anything but a language code is
    // refused before a path is built from it.
    if (!isLanguageCode(code)) {
        restore();
        notifyResourceCouldNotBeLoaded(previous, code, CQString());
        return;
    }
    // With nothing to check or load, the new code stands at once. Private managers without
    // libraries end here.
    if (m_resources.empty()) {
        notifyLanguageChanged();
        return;
    }
    try {
        for (vCNlsText* handle : m_resources) {
            vCNlsResource* library = handle->getResource();
            CQString path;
            if (!library->getResourceFilename(path)) {
                // No library has been reloaded at this point, so putting the code back is the
                // whole undo.
                restore();
                notifyResourceCouldNotBeLoaded(previous, code, path);
                return;
            }
            CQString programVersion, libraryVersion, libraryPath;
            if (!library->checkVersion(programVersion, libraryVersion, libraryPath)) {
                restore();
                notifyInvalidVersion(programVersion, libraryVersion, libraryPath);
                return;
            }
        }
    } catch (...) {
        // A check that throws (a library without version information) leaves
        // the language as it was, like every other refused change.
        restore();
        throw;
    }
    for (vCNlsText* handle : m_resources) {
        // Locked for each library in turn, so text reads can slip in between two loads; during the
        // pass some libraries may already answer in the new language and others still in the old.
        Lock guard(state().lock);
        handle->getResource()->load();
    }
    // Comes after the last load, so listeners that fetch module handles again get the new ones.
    notifyLanguageChanged();
}

void vCNls::requestLanguage(const CQString& code, std::int32_t mode, const CQString& /*text*/)
{
    // Other modes are ignored without an error.
    if (mode == 1)
        changeLanguage(code);
}

CQString vCNls::readRegistryLanguage()
{
    using namespace mox::reg;
    // The answer whenever the key or the value cannot be read.
    CQString code = "DEU";
    HKEY key = 0;
    if (regOpenKey(HKEY_CLASSES_ROOT, "Software\\Quorin", KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return code;
    DWORD type = 0;
    DWORD size = 0;
    // The first query passes no buffer and asks just for the size.
    if (regQueryValue(key, "Language", &type, nullptr, &size) != ERROR_SUCCESS) {
        regCloseKey(key);
        return code;
    }
    std::string buffer;
    try {
        // One byte more than the value, so the text ends even if it was stored without a closing
        // zero: "ENU" in three bytes gets a buffer of four, and the last stays zero.
        buffer.assign(static_cast<std::size_t>(size) + 1, '\0');
    } catch (...) {
        regCloseKey(key);
        return code;
    }
    // The true size, without the spare byte, so the query cannot overwrite the terminator.
    DWORD read = size;
    const LONG result = regQueryValue(key, "Language", &type, reinterpret_cast<unsigned char*>(buffer.data()), &read);
    regCloseKey(key);
    if (result != ERROR_SUCCESS)
        return code;
    // Up to the first zero byte, whatever the value's type.
    code.assign(buffer.c_str());
    return code;
}

bool vCNls::isLanguageCode(const CQString& code)
{
    if (code.size() != 3)
        return false;
    // Compares ranges instead of asking isalpha, so the result does not depend on the locale.
    // "DEU" and "deu" pass, "DE" and "D-U" do not; the case is kept as given.
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

void vCNls::setLanguageRequestDispatcher(Dispatcher dispatcher)
{
    std::lock_guard<std::mutex> guard(state().requestMutex);
    // Requests already queued stay in the queue and still need processLanguageRequests. An empty
    // dispatcher switches back to queueing.
    state().dispatcher = std::move(dispatcher);
}

void vCNls::postLanguageRequest()
{
    ManagerState& s = state();
    Dispatcher dispatcher;
    {
        std::lock_guard<std::mutex> guard(s.requestMutex);
        // The choice between dispatcher and queue is made under the mutex, but the copy is called
        // after its release, so a dispatcher may itself use the request functions without blocking
        // on it.
        dispatcher = s.dispatcher;
        if (!dispatcher)
            s.requests.push_back(&vCNls::onChangeLanguageMessage);
    }
    if (dispatcher)
        dispatcher(&vCNls::onChangeLanguageMessage);
    else
        s.requestArrived.notify_all();
}

int vCNls::processLanguageRequests()
{
    std::deque<Task> pending;
    {
        std::lock_guard<std::mutex> guard(state().requestMutex);
        // Takes the whole queue at once and runs it unlocked; requests that arrive meanwhile wait
        // for the next call. Three queued requests mean three registry reads and a result of 3.
        pending.swap(state().requests);
    }
    for (Task& task : pending)
        task();
    return static_cast<int>(pending.size());
}

bool vCNls::waitForLanguageRequest(std::chrono::milliseconds timeout)
{
    ManagerState& s = state();
    std::unique_lock<std::mutex> guard(s.requestMutex);
    // Returns at once if a request is already queued, and leaves it there for
    // processLanguageRequests. While a dispatcher is set nothing new is queued, so the wait can
    // run to its timeout.
    return s.requestArrived.wait_for(guard, timeout, [&] { return !s.requests.empty(); });
}

CQString vCNls::languageWindowName()
{
    vCNls* manager = state().instance.load();
    return manager != nullptr && manager->m_window ? manager->m_window->className() : CQString();
}

void vCNls::onChangeLanguageMessage()
{
    // Runs on the owning thread. The code always comes from the registry,
    // never from the message.
    try {
        // Looked up when the task runs, not when it was posted: if the manager was released in
        // between, the request lapses, or goes to a manager created since.
        vCNls* manager = state().instance.load();
        if (manager != nullptr)
            manager->requestLanguage(readRegistryLanguage(), 1, CQString());
    } catch (...) {}
}

} // namespace Quorin
