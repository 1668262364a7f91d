#pragma once

#include <QDialog>

#include <array>
#include <memory>

class PasswordStore;
class QLineEdit;
class SettingsModel;

namespace Ui {
class Settings;
}

// The settings dialog: every change is written to the settings file at once; there is
// nothing to apply or cancel, and "Schließen" only closes.
class Settings : public QDialog
{
    Q_OBJECT

public:
    // On a settings model of its own, or on the one given.
    explicit Settings(QWidget* parent = nullptr);
    explicit Settings(SettingsModel& settings, QWidget* parent = nullptr);
    ~Settings() override;

protected:
    // Replaces QDialog's handling of Escape and Enter for any key not passed on to the base class.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void btnClose();
    void UserChanged(const QString& txt);
    void PasswordChanged(const QString& txt);
    void visChanged(int val);
    void Button1TextChanged(const QString& txt);
    void Button1CMDChanged(const QString& txt);
    void Button2TextChanged(const QString& txt);
    void Button2CMDChanged(const QString& txt);
    void Button3TextChanged(const QString& txt);
    void Button3CMDChanged(const QString& txt);
    void Button4TextChanged(const QString& txt);
    void Button4CMDChanged(const QString& txt);
    void Button5TextChanged(const QString& txt);
    void Button5CMDChanged(const QString& txt);
    void Button6TextChanged(const QString& txt);
    void Button6CMDChanged(const QString& txt);
    void Button7TextChanged(const QString& txt);
    void Button7CMDChanged(const QString& txt);
    void Button8TextChanged(const QString& txt);
    void Button8CMDChanged(const QString& txt);
    void Button9TextChanged(const QString& txt);
    void Button9CMDChanged(const QString& txt);
    void Button10TextChanged(const QString& txt);
    void Button10CMDChanged(const QString& txt);
    void ThemeChanged(int idx);
    void speechChanged(int val);
    void speechOutputChanged(int idx);

private:
    // A free button's two fields, n = 1 … 10.
    struct ButtonEdits
    {
        QLineEdit* label;
        QLineEdit* command;
    };
    std::array<ButtonEdits, 10> buttonEdits() const;

    void setUp();
    void loadValues();
    void connectSignals();
    void applyTheme();
    void setThemeColors(const QString& foreground, const QString& background);

    // Destroyed in reverse order: passwordStore, the own model if any, ui.
    std::unique_ptr<Ui::Settings> ui;
    std::unique_ptr<SettingsModel> ownSettings;
    SettingsModel& settings;
    std::unique_ptr<PasswordStore> passwordStore;
};
