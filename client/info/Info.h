#pragma once

#include <QDialog>

#include <memory>

class SettingsModel;

namespace Ui {
class Info;
}

// The about box: logo, title, credits and version.
class Info : public QDialog
{
    Q_OBJECT

public:
    // On a settings model of its own, or on the one given.
    explicit Info(QWidget* parent = nullptr);
    explicit Info(const SettingsModel& settings, QWidget* parent = nullptr);
    ~Info() override;

    // On a screen whose free area is lower than the dialog with its frame, the logo gives up
    // what is missing, so that the whole dialog and its close button stay in view.
    void fitInto(const QRect& available);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void btnClose();

private:
    void setUp();
    void applyTheme();
    void setThemeColors(const QString& foreground, const QString& background);

    std::unique_ptr<Ui::Info> ui;
    // Only read for the theme.
    std::unique_ptr<SettingsModel> ownSettings;
    const SettingsModel& settings;
};
