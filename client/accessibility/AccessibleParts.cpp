/*
 * Names child widgets that Qt creates inside scroll areas, combo boxes and status bars. Scroll
 * bars and line edits take their owner's name as it is at the call, so the owner must be named
 * first.
 */
#include "accessibility/AccessibleParts.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStatusBar>

namespace {

QString translated(const char* text)
{
    // Free functions have no tr(), so the context is given by hand; translations are looked up
    // under it.
    return QCoreApplication::translate("AccessibleParts", text);
}

} // namespace

void AccessibleParts::nameScrollBars(QAbstractScrollArea* area)
{
    const QString name = area->accessibleName();
    area->verticalScrollBar()->setAccessibleName(translated("%1, senkrechter Bildlauf").arg(name));
    area->horizontalScrollBar()->setAccessibleName(
        translated("%1, waagrechter Bildlauf").arg(name));
}

void AccessibleParts::nameComboBoxParts(QComboBox* box, const QString& listName)
{
    // Null unless the box is editable.
    if (QLineEdit* edit = box->lineEdit()) {
        edit->setAccessibleName(box->accessibleName());
        edit->setAccessibleDescription(box->accessibleDescription());
    }
    box->view()->setAccessibleName(listName);
}

void AccessibleParts::nameSizeGrip(QStatusBar* bar)
{
    for (QSizeGrip* grip : bar->findChildren<QSizeGrip*>()) {
        grip->setAccessibleName(translated("Fenstergröße ändern"));
    }
}
