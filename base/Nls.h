#pragma once
// vCNls: the language manager of one module (the static base library is
// compiled into each module, so each has its own). It keeps the module's
// language resource libraries, one per registered base path, reads texts from
// them by id with up to ten parameters, follows the language setting in the
// registry and tells its listeners about changes.
//
// A module uses it like this:
//   vCNls* nls = vCNls::Instance(true);             // starts the language thread
//   // The module's built-in resources serve while no library is loaded; a
//   // program may pass null (its own are then found from /proc/self/exe).
//   static mox::res::ResourceFile own;              // mox::res::loadOwnModuleResources(own)
//   HINSTANCE builtIn = &own;
//   vCNlsText* texts = nls->addResource(moduleDir + "/Figura60", builtIn);   // reads Figura60<code>.res
//   HINSTANCE resources = nls->getModuleHandle(texts);   // null: no library loaded
//   nls->registerListener(&listener);              // listener re-fetches getModuleHandle
//   CQString text;
//   nls->readNlsText(text, texts, 1001, "a.dxf");  // "Datei #1# fehlt" gives "Datei a.dxf fehlt"
//   nls->readNlsText(text, texts, 1001);           // raw, placeholders kept
//   ...
//   nls->unregisterListener(&listener);
//   vCNls::releaseInstance();
// Failures are vCNlsException exceptions; a module catches them as
// vCNlsException::BaseException at its boundary and runs on its built-in texts.
//
// Language changes. "CHANGE_LANGUAGE" arrives on the language thread, which
// only hands the request over: to the dispatcher set with
// setLanguageRequestDispatcher (a program with a UI posts it into its event
// loop, e.g. QMetaObject::invokeMethod(qApp, task, Qt::QueuedConnection)),
// else into a queue that the owning thread drains with
// processLanguageRequests(). The reload and every listener call run there.
// The dispatcher must not wait for the owning thread. Each module has its own
// manager and so sets its own dispatcher.

#include "base/NlsListener.h"
#include "base/NlsResource.h"
#include "base/NlsText.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Quorin {

class vCNlsLanguage;
class vCNlsMessageWindow;

class vCNls {
public:
    using Task = std::function<void()>;
    using Dispatcher = std::function<void(Task)>;

    // The private manager of the message service: no library, no thread.
    vCNls();
    ~vCNls();
    vCNls(const vCNls&) = delete;
    vCNls& operator=(const vCNls&) = delete;

    static vCNls* Instance(bool startThread);
    static void releaseInstance();

    vCNlsText* addResource(const CQString& basePath, HINSTANCE& module);
    void releaseResource(vCNlsText* handle);
    std::uint32_t getResourceId(const vCNlsText* handle);
    vCNlsText* getResourceHandle(const CQString& basePath);
    vCNlsText* getResourceHandle(std::uint32_t index);
    HINSTANCE getModuleHandle(vCNlsText* handle);

    // A text given by the caller (exception texts), style 0 = detect.
    CQString& readNlsText(CQString& out, const CQString& text, std::int32_t style, const CQString& p1 = {},
                          const CQString& p2 = {}, const CQString& p3 = {}, const CQString& p4 = {},
                          const CQString& p5 = {}, const CQString& p6 = {}, const CQString& p7 = {},
                          const CQString& p8 = {}, const CQString& p9 = {}, const CQString& p10 = {});
    // Text id of the handle's library with parameters put in.
    CQString& readNlsText(CQString& out, vCNlsText* handle, std::uint32_t id, const CQString& p1,
                          const CQString& p2 = {}, const CQString& p3 = {}, const CQString& p4 = {},
                          const CQString& p5 = {}, const CQString& p6 = {}, const CQString& p7 = {},
                          const CQString& p8 = {}, const CQString& p9 = {}, const CQString& p10 = {});
    // Text id as the library holds it, placeholders untouched.
    CQString& readNlsText(CQString& out, vCNlsText* handle, std::uint32_t id);

    // Menus and dialogs of the library behind a text handle whose texts
    // follow its loads (vCNlsResource::attachMenu ...).
    void attachMenu(vCNlsText* handle, HWND window, std::uint32_t menuId);
    void attachDialog(vCNlsText* handle, HWND dialog, std::uint32_t dialogId, bool matchById);
    // Detaches the window's menu from the first library (in list order) that
    // has it; ItemNotAttached when none has.
    void detachMenu(HWND window);
    bool detachDialog(vCNlsText* handle, HWND dialog);

    CQString& getLanguage(CQString& code);
    void setVersionCheck(bool on);
    static bool isVersionCheck();
    // Turns the check off for the module without taking the lock: the
    // libraries do this from inside locked operations when the running
    // program has no version information.
    static void switchOffVersionCheck();

    // Listeners: called on the owning thread, see below.
    void registerListener(vCNlsListener* listener);
    void unregisterListener(vCNlsListener* listener);
    void notifyLanguageChanged();
    void notifyResourceCouldNotBeLoaded(const CQString& previous, const CQString& requested, const CQString& path);
    void notifyInvalidVersion(const CQString& programVersion, const CQString& libraryVersion, const CQString& path);

    void changeLanguage(const CQString& code);
    void requestLanguage(const CQString& code, std::int32_t mode, const CQString& text);
    static CQString readRegistryLanguage();
    // A code that may become part of a file name: exactly three ASCII letters.
    static bool isLanguageCode(const CQString& code);

    // Hand-over of "CHANGE_LANGUAGE" to the owning thread. With a dispatcher
    // (for example one that posts into the UI thread's event loop) every
    // request is passed to it; without one, requests queue up until
    // processLanguageRequests() runs them on the calling thread.
    static void setLanguageRequestDispatcher(Dispatcher dispatcher);
    static int processLanguageRequests();
    // Blocks until a request is queued or the timeout passes; true when one is queued.
    static bool waitForLanguageRequest(std::chrono::milliseconds timeout);
    // Class name of the running language window ("vCNls<pid>_<tid>"), empty when none.
    static CQString languageWindowName();

private:
    template <class Call>
    void notify(Call call);
    std::uint32_t findResource(const vCNlsText* handle, const char* tag, int line) const;
    static void postLanguageRequest();
    static void onChangeLanguageMessage();

    // Listener list; unregistering during a notification leaves a null entry
    // that is swept once the outermost notification has finished.
    std::mutex m_listenerMutex;
    std::vector<vCNlsListener*> m_listeners;
    int m_notifyDepth = 0;

    std::unique_ptr<vCNlsLanguage> m_poNlsLanguage;
    std::vector<vCNlsText*> m_resources; // owned, each with its owned library
    std::unique_ptr<vCNlsMessageWindow> m_window;
};

} // namespace Quorin
