#pragma once

#include <QString>

class QAbstractScrollArea;
class QComboBox;
class QStatusBar;

// Names for the parts that widgets make for themselves, which a form cannot name: without
// them a screen reader meets unnamed scroll bars, lists and grips.
namespace AccessibleParts {
void nameScrollBars(QAbstractScrollArea* area);
// The line edit of an editable box takes the box's name; the list gets its own.
void nameComboBoxParts(QComboBox* box, const QString& listName);
void nameSizeGrip(QStatusBar* bar);
} // namespace AccessibleParts
