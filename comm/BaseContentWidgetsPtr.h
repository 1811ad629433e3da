#pragma once
// The page pointer that the polling-unit signals carry to the worker thread. The wire layer never
// sees the page class; it needs only the page's name, which identifies a page's polling units.

#include <QMetaType>
#include <QString>
#include <functional>

class BaseContentWidgets;
Q_DECLARE_OPAQUE_POINTER(BaseContentWidgets *)
Q_DECLARE_METATYPE(BaseContentWidgets *)

// Registers BaseContentWidgets* for queued connections; safe to call more than once.
void RegisterBaseContentWidgetsMetaType();

// How the wire layer learns a page's name (the page's GetName). The page library installs the lookup
// once, before pages register polling units; it is called on the worker thread and must only read a
// name that does not change after construction.
using PageNameLookup = std::function<QString(const BaseContentWidgets *)>;
void SetPageNameLookup(PageNameLookup lookup);

// The page's name; without an installed lookup each page object is a page of its own.
QString PageNameOf(const BaseContentWidgets *page);
