#pragma once

#include <QChar>
#include <QStringView>

// What a reader of escape sequences hands on: text to show, and each complete sequence once.
// Views point into the text being read and are valid during the call only.
class EscapeSequenceHandler
{
public:
    virtual ~EscapeSequenceHandler() = default;

    // A run of text without controls.
    virtual void print(QStringView text) = 0;
    // One C0 control, as a view of one character.
    virtual void execute(QStringView control) = 0;
    // ESC '[' parameters intermediates final; a private marker ('<' '=' '>' '?') opens the
    // parameters.
    virtual void csiDispatch(QStringView parameters, QStringView intermediates, QChar final) = 0;
    virtual void escDispatch(QStringView intermediates, QChar final) = 0;
    // ESC ']' data, ended by BEL or ST.
    virtual void oscDispatch(QStringView data) = 0;
    // ESC 'P' parameters intermediates final data, ended by ST.
    virtual void dcsDispatch(QStringView parameters, QStringView intermediates, QChar final,
                             QStringView data) = 0;

    // Line ends and tabs; terminals act on the other controls, which mean nothing to a console
    // that only adds text, so they show nothing.
    static bool isShownControl(QChar control)
    {
        return control == QLatin1Char('\n') || control == QLatin1Char('\r') ||
               control == QLatin1Char('\t');
    }
};

// Reads text as a terminal does (ECMA-48, as DEC's VT500 family parses it): CSI, OSC, DCS,
// SOS, PM and APC sequences and plain escapes are recognised whole and handed on complete.
// CAN and SUB cancel a sequence; a character outside ASCII in a sequence's head ends it and is
// text. Each read starts afresh: whoever splits text must do so outside of sequences.
class EscapeSequenceReader
{
public:
    // A sequence that has not ended within this many characters is none: its characters are
    // text. Servers' window titles and colour codes are far shorter; a string never ended
    // must not swallow the game's text.
    static constexpr int longestSequence = 1024;

    explicit EscapeSequenceReader(EscapeSequenceHandler& handler) : handler(handler) {}

    // Hands on all of the text; a sequence that the text ends before it ends shows as text.
    void read(QStringView text);
    struct Progress
    {
        // Where a sequence begins that the text ends before it ends; the text's size when
        // there is none.
        int complete;
        // Where the last text or control outside of sequences ends: only whole sequences lie
        // between it and complete.
        int afterText;
    };
    // Hands on the text up to a sequence that the text ends before it ends.
    Progress readComplete(QStringView text);

private:
    EscapeSequenceHandler& handler;
};
