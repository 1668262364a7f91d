// The Windows side of the speech engines: UI Automation's notifications for the screen reader,
// SAPI for the client's own voice.

#include "accessibility/WindowsSpeech.h"

#include "accessibility/SapiVoiceEngine.h"
#include "accessibility/UiaNotificationEngine.h"

#include <QWidget>

#include <cwchar>

#include <sapi.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {

static_assert(SapiVoice::async == SPF_ASYNC &&
                  SapiVoice::purgeBeforeSpeak == SPF_PURGEBEFORESPEAK &&
                  SapiVoice::isNotXml == SPF_IS_NOT_XML,
              "SAPI's speak flags");

using UiaHostProviderFromHwndFunction = HRESULT(WINAPI*)(HWND window,
                                                         IRawElementProviderSimple** provider);

// UI Automation's calls are looked up, not imported: the notification exists only since
// Windows 10 version 1709, and the client still starts on older Windows. (MinGW's declarations
// of the others do not compile as C++.) The library stays loaded, as it does for Qt.
HMODULE uiaCore()
{
    static const HMODULE module =
        LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module;
}

template <class Function> Function uiaFunction(const char* name)
{
    // Through the generic function type, which casts to any other without a warning.
    return uiaCore() ? reinterpret_cast<Function>(
                           reinterpret_cast<void (*)()>(GetProcAddress(uiaCore(), name)))
                     : nullptr;
}

class Bstr
{
public:
    explicit Bstr(const QString& text)
        : value(
              SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size())))
    {
    }
    ~Bstr() { SysFreeString(value); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR get() const { return value; }

private:
    BSTR value;
};

// German (Germany), as SAPI's voice attributes write it.
constexpr wchar_t germanVoice[] = L"Language=407";

// The player's default voice stays when it speaks German; otherwise the first German voice.
void preferGermanVoice(ISpVoice& voice)
{
    ComPtr<ISpObjectTokenCategory> category;
    ComPtr<IEnumSpObjectTokens> tokens;
    if (FAILED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL,
                                IID_PPV_ARGS(&category))) ||
        FAILED(category->SetId(SPCAT_VOICES, FALSE)) ||
        FAILED(category->EnumTokens(germanVoice, nullptr, &tokens))) {
        return;
    }
    ComPtr<ISpObjectToken> current;
    wchar_t* currentId = nullptr;
    if (SUCCEEDED(voice.GetVoice(&current)) && current) {
        current->GetId(&currentId);
    }
    ComPtr<ISpObjectToken> firstGerman;
    bool currentIsGerman = false;
    ComPtr<ISpObjectToken> token;
    while (!currentIsGerman && tokens->Next(1, token.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
        wchar_t* id = nullptr;
        if (SUCCEEDED(token->GetId(&id))) {
            currentIsGerman = currentId && wcscmp(id, currentId) == 0;
            CoTaskMemFree(id);
        }
        if (!firstGerman) {
            firstGerman = token;
        }
    }
    CoTaskMemFree(currentId);
    if (!currentIsGerman && firstGerman) {
        voice.SetVoice(firstGerman.Get());
    }
}

class ComVoice : public SapiVoice
{
public:
    ComVoice() = default;
    ComVoice(const ComVoice&) = delete;
    ComVoice& operator=(const ComVoice&) = delete;
    ~ComVoice() override
    {
        voice.Reset();
        if (comStarted) {
            CoUninitialize();
        }
    }

    // A voice that cannot even be silenced cannot speak: Wine's, for one.
    bool open()
    {
        // Qt's Windows platform has started COM on this thread already; elsewhere it is done here.
        comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        if (FAILED(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&voice))) ||
            FAILED(voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr))) {
            return false;
        }
        preferGermanVoice(*voice.Get());
        return true;
    }

    void speak(const QString& text, unsigned flags) override
    {
        voice->Speak(text.isNull() ? nullptr : reinterpret_cast<const wchar_t*>(text.utf16()),
                     flags, nullptr);
    }
    bool isDone() override { return voice->WaitUntilDone(0) != S_FALSE; }

private:
    ComPtr<ISpVoice> voice;
    bool comStarted = false;
};

} // namespace

UiaRaiseNotificationEventFunction systemUiaRaiseNotificationEvent()
{
    return uiaFunction<UiaRaiseNotificationEventFunction>("UiaRaiseNotificationEvent");
}

std::unique_ptr<SpeechEngine> makeUiaNotificationEngine(QWidget* window,
                                                        UiaRaiseNotificationEventFunction raise)
{
    const auto hostProvider =
        uiaFunction<UiaHostProviderFromHwndFunction>("UiaHostProviderFromHwnd");
    // Not a window on Qt's other platforms (offscreen tests).
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    IRawElementProviderSimple* raw = nullptr;
    if (!raise || !hostProvider || !IsWindow(hwnd) || FAILED(hostProvider(hwnd, &raw)) || !raw) {
        return nullptr;
    }
    // Shared by the copies of the function that the engine keeps.
    std::shared_ptr<IRawElementProviderSimple> provider(
        raw, [](IRawElementProviderSimple* p) { p->Release(); });
    return std::make_unique<UiaNotificationEngine>(
        [provider, raise](const UiaNotification& notification) {
            const Bstr text(notification.text);
            const Bstr activityId(notification.activityId);
            return SUCCEEDED(raise(provider.get(), notification.kind, notification.processing,
                                   text.get(), activityId.get()));
        });
}

std::unique_ptr<SpeechEngine> makeUiaNotificationEngine(QWidget* window)
{
    return makeUiaNotificationEngine(window, systemUiaRaiseNotificationEvent());
}

std::unique_ptr<SpeechEngine> makeSapiVoiceEngine()
{
    auto voice = std::make_unique<ComVoice>();
    if (!voice->open()) {
        return nullptr;
    }
    return std::make_unique<SapiVoiceEngine>(std::move(voice));
}
