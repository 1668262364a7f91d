#pragma once

// The Windows side of the speech engines, where tests reach it.

#include "accessibility/SpeechEngine.h"

#include <memory>

#include <windows.h>

#include <oleauto.h>
#include <uiautomationcore.h>

class QWidget;

// UiaRaiseNotificationEvent, which MinGW's headers do not declare.
using UiaRaiseNotificationEventFunction = HRESULT(WINAPI*)(IRawElementProviderSimple* provider,
                                                           int kind, int processing, BSTR text,
                                                           BSTR activityId);

// UI Automation's own; nullptr where Windows lacks it (before Windows 10 version 1709).
UiaRaiseNotificationEventFunction systemUiaRaiseNotificationEvent();

// The engine on the window's UI Automation host provider, raising its notifications through
// `raise`; nullptr without a native window or a provider for it.
std::unique_ptr<SpeechEngine> makeUiaNotificationEngine(QWidget* window,
                                                        UiaRaiseNotificationEventFunction raise);
