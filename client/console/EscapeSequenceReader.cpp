/*
 * Splits terminal output into text, controls and escape sequences, and hands them to the handler
 * as views into the caller's text. Each character is reduced to a class, and state and class
 * together pick an action and the next state from a table built at compile time. The actions
 * mostly note indexes, from which the dispatches cut parameters, intermediates and data. No state
 * outlives a call: reading starts in Ground, and `readComplete` reports where an unfinished
 * sequence begins, which `read` prints as it stands.
 */
#include "console/EscapeSequenceReader.h"

#include <array>
#include <initializer_list>

namespace {

// CSI and DCS heads go through the same steps of entry, parameters and intermediates. The Ignore
// states swallow a malformed sequence up to its end, so that its remains do not show up as text.
enum class State : quint8
{
    Ground,
    Escape,
    EscapeIntermediate,
    CsiEntry,
    CsiParameter,
    CsiIntermediate,
    CsiIgnore,
    OscString,
    DcsEntry,
    DcsParameter,
    DcsIntermediate,
    DcsPassthrough,
    DcsIgnore,
    SosPmApcString,
    // An escape inside a string: ST when a backslash follows, else the start of a sequence.
    StringEscape,
    Count
};

// The introducers have classes of their own because they matter right after an escape; elsewhere
// they are ordinary finals or text. P starts a DCS after an escape, but is the final character in
// ESC [ P.
enum class Class : quint8
{
    Control,          // C0 but the ones below
    Bell,             // ends an OSC string, as xterm takes it
    Cancel,           // CAN, SUB
    Escape,           //
    Intermediate,     // 20-2F
    Digit,            // 30-39
    Colon,            // 3A
    Semicolon,        // 3B
    Marker,           // 3C-3F
    DcsIntroducer,    // P
    CsiIntroducer,    // [
    StringTerminator, // backslash
    OscIntroducer,    // ]
    StringIntroducer, // X ^ _
    Final,            // the rest of 40-7E
    Delete,           // 7F
    Other,            // beyond ASCII
    Count
};

enum class Action : quint8
{
    None,
    Print,
    Execute,
    Begin,           // an escape: a sequence starts here
    Collect,         // an intermediate
    BeginParameters, // after the introducer of a CSI or DCS
    BeginData,       // after the introducer of an OSC
    EscDispatch,
    CsiDispatch,
    Hook,   // the final character of a DCS head: its data follows
    OscEnd, // dispatches the OSC
    DcsEnd  // dispatches the DCS
};

// The defaults are what a pair without a rule in the table would get: nothing done, and back to
// Ground.
struct Transition
{
    Action action = Action::None;
    State next = State::Ground;
};

constexpr int stateCount = int(State::Count);
constexpr int classCount = int(Class::Count);
using Table = std::array<std::array<Transition, classCount>, stateCount>;

constexpr char16_t escape = 0x1b;
constexpr char16_t bell = 0x07;
constexpr char16_t cancel = 0x18;
constexpr char16_t substitute = 0x1a;
constexpr char16_t firstIntermediate = 0x20;
constexpr char16_t firstParameter = 0x30;
constexpr char16_t firstFinal = 0x40;
constexpr char16_t deleteCharacter = 0x7f;
constexpr char16_t firstNonAscii = 0x80;

// The order of the tests matters: BEL, CAN, SUB and ESC lie below 20 too and must be picked out
// before the rest count as Control. At the end 3C-3F and most of 40-7E remain, so ? is a Marker
// and m a Final.
constexpr Class classOfAscii(char16_t c)
{
    if (c == bell) {
        return Class::Bell;
    }
    if (c == cancel || c == substitute) {
        return Class::Cancel;
    }
    if (c == escape) {
        return Class::Escape;
    }
    if (c < firstIntermediate) {
        return Class::Control;
    }
    if (c < firstParameter) {
        return Class::Intermediate;
    }
    if (c <= u'9') {
        return Class::Digit;
    }
    switch (c) {
    case u':':
        return Class::Colon;
    case u';':
        return Class::Semicolon;
    case u'P':
        return Class::DcsIntroducer;
    case u'[':
        return Class::CsiIntroducer;
    case u'\\':
        return Class::StringTerminator;
    case u']':
        return Class::OscIntroducer;
    case u'X':
    case u'^':
    case u'_':
        return Class::StringIntroducer;
    case deleteCharacter:
        return Class::Delete;
    default:
        return c < firstFinal ? Class::Marker : Class::Final;
    }
}

constexpr std::array<Class, firstNonAscii> asciiClasses = [] {
    std::array<Class, firstNonAscii> classes{};
    for (char16_t c = 0; c < firstNonAscii; ++c) {
        classes[c] = classOfAscii(c);
    }
    return classes;
}();

// The 8-bit controls 80-9F count as Other as well, so 9B starts no CSI and is printed like text.
Class classOf(char16_t c)
{
    return c < firstNonAscii ? asciiClasses[c] : Class::Other;
}

constexpr std::initializer_list<Class> parameterClasses = {Class::Digit, Class::Semicolon};
// Together these cover 30-3F, whether or not a state accepts them as parameters.
constexpr std::initializer_list<Class> headClasses = {Class::Digit, Class::Colon, Class::Semicolon,
                                                      Class::Marker};
// Together these cover 40-7E, the range that ends a CSI or the head of a DCS.
constexpr std::initializer_list<Class> finalClasses = {
    Class::DcsIntroducer, Class::CsiIntroducer,    Class::StringTerminator,
    Class::OscIntroducer, Class::StringIntroducer, Class::Final};
// DEL is included: Ground prints it, and strings keep it as data.
constexpr std::initializer_list<Class> printableClasses = {
    Class::Intermediate,  Class::Digit,
    Class::Colon,         Class::Semicolon,
    Class::Marker,        Class::DcsIntroducer,
    Class::CsiIntroducer, Class::StringTerminator,
    Class::OscIntroducer, Class::StringIntroducer,
    Class::Final,         Class::Delete};

// The VT500 parser's diagram as one table, state by state.
constexpr Table transitions = [] {
    // A later rule replaces an earlier one for the same state and class. The general rules
    // therefore come first and the exceptions after them; moving a block can change what the table
    // says.
    Table table{};
    auto on = [&table](State state, std::initializer_list<Class> classes, Action action,
                       State next) {
        for (const Class c : classes) {
            table[int(state)][int(c)] = Transition{action, next};
        }
    };
    for (int s = 0; s < stateCount; ++s) {
        const State state = State(s);
        // From anywhere: an escape starts a sequence, CAN and SUB end one, DEL is nothing,
        // and a character beyond ASCII in a sequence's head ends it and is text.
        on(state, {Class::Control, Class::Bell}, Action::Execute, state);
        on(state, {Class::Cancel}, Action::Execute, State::Ground);
        on(state, {Class::Escape}, Action::Begin, State::Escape);
        on(state, {Class::Delete}, Action::None, state);
        on(state, {Class::Other}, Action::Print, State::Ground);
    }

    on(State::Ground, printableClasses, Action::Print, State::Ground);

    // An escape inside a string has already ended it, so what follows is read as after any other
    // escape; just the backslash differs.
    for (const State state : {State::Escape, State::StringEscape}) {
        on(state, {Class::Intermediate}, Action::Collect, State::EscapeIntermediate);
        on(state, headClasses, Action::EscDispatch, State::Ground);
        on(state, {Class::Final}, Action::EscDispatch, State::Ground);
        on(state, {Class::DcsIntroducer}, Action::BeginParameters, State::DcsEntry);
        on(state, {Class::CsiIntroducer}, Action::BeginParameters, State::CsiEntry);
        on(state, {Class::OscIntroducer}, Action::BeginData, State::OscString);
        on(state, {Class::StringIntroducer}, Action::None, State::SosPmApcString);
    }
    on(State::Escape, {Class::StringTerminator}, Action::EscDispatch, State::Ground);
    // The string before has ended with this ST.
    on(State::StringEscape, {Class::StringTerminator}, Action::None, State::Ground);

    // A control or DEL in the middle of a sequence's head leaves it unreadable: it is ignored.
    on(State::EscapeIntermediate, {Class::Control, Class::Bell}, Action::Execute, State::Ground);
    on(State::EscapeIntermediate, {Class::Delete}, Action::None, State::Ground);
    // The head is handed on as one stretch of the text, so a control within it would end up in the
    // parameters. The control itself is still executed, and the rest is swallowed up to the final:
    // ESC [ 3 BEL 1 m executes BEL and dispatches nothing.
    for (const State state : {State::CsiEntry, State::CsiParameter, State::CsiIntermediate}) {
        on(state, {Class::Control, Class::Bell}, Action::Execute, State::CsiIgnore);
        on(state, {Class::Delete}, Action::None, State::CsiIgnore);
    }
    on(State::EscapeIntermediate, {Class::Intermediate}, Action::Collect,
       State::EscapeIntermediate);
    on(State::EscapeIntermediate, headClasses, Action::EscDispatch, State::Ground);
    on(State::EscapeIntermediate, finalClasses, Action::EscDispatch, State::Ground);

    on(State::CsiEntry, {Class::Intermediate}, Action::Collect, State::CsiIntermediate);
    on(State::CsiEntry, parameterClasses, Action::None, State::CsiParameter);
    // A marker is accepted as the first character alone: ESC [ ? 25 h is dispatched, while ESC [
    // 25 ? h is ignored.
    on(State::CsiEntry, {Class::Marker}, Action::None, State::CsiParameter);
    on(State::CsiEntry, {Class::Colon}, Action::None, State::CsiIgnore);
    on(State::CsiEntry, finalClasses, Action::CsiDispatch, State::Ground);

    on(State::CsiParameter, parameterClasses, Action::None, State::CsiParameter);
    // One colon is enough to drop the whole sequence, also between digits, as in ESC [ 4:3 m.
    on(State::CsiParameter, {Class::Colon, Class::Marker}, Action::None, State::CsiIgnore);
    on(State::CsiParameter, {Class::Intermediate}, Action::Collect, State::CsiIntermediate);
    on(State::CsiParameter, finalClasses, Action::CsiDispatch, State::Ground);

    on(State::CsiIntermediate, {Class::Intermediate}, Action::Collect, State::CsiIntermediate);
    // Parameters cannot follow an intermediate: the views rely on the parameters ending where the
    // intermediates start.
    on(State::CsiIntermediate, headClasses, Action::None, State::CsiIgnore);
    on(State::CsiIntermediate, finalClasses, Action::CsiDispatch, State::Ground);

    on(State::CsiIgnore, {Class::Intermediate}, Action::None, State::CsiIgnore);
    on(State::CsiIgnore, headClasses, Action::None, State::CsiIgnore);
    on(State::CsiIgnore, finalClasses, Action::None, State::Ground);

    // A control in a DCS's head leaves it unreadable too; in its data or a string, controls are
    // part of it.
    for (const State state : {State::DcsEntry, State::DcsParameter, State::DcsIntermediate}) {
        // Unlike in a CSI, the control is not executed here.
        on(state, {Class::Control, Class::Bell, Class::Delete}, Action::None, State::DcsIgnore);
    }
    for (const State state :
         {State::DcsPassthrough, State::DcsIgnore, State::OscString, State::SosPmApcString}) {
        on(state, {Class::Control, Class::Bell}, Action::None, state);
    }
    on(State::DcsEntry, {Class::Intermediate}, Action::Collect, State::DcsIntermediate);
    on(State::DcsEntry, parameterClasses, Action::None, State::DcsParameter);
    on(State::DcsEntry, {Class::Marker}, Action::None, State::DcsParameter);
    on(State::DcsEntry, {Class::Colon}, Action::None, State::DcsIgnore);
    // The final character does not dispatch yet: the data comes first, and DcsEnd hands on both.
    on(State::DcsEntry, finalClasses, Action::Hook, State::DcsPassthrough);

    on(State::DcsParameter, parameterClasses, Action::None, State::DcsParameter);
    on(State::DcsParameter, {Class::Colon, Class::Marker}, Action::None, State::DcsIgnore);
    on(State::DcsParameter, {Class::Intermediate}, Action::Collect, State::DcsIntermediate);
    on(State::DcsParameter, finalClasses, Action::Hook, State::DcsPassthrough);

    on(State::DcsIntermediate, {Class::Intermediate}, Action::Collect, State::DcsIntermediate);
    on(State::DcsIntermediate, headClasses, Action::None, State::DcsIgnore);
    on(State::DcsIntermediate, finalClasses, Action::Hook, State::DcsPassthrough);

    on(State::DcsPassthrough, printableClasses, Action::None, State::DcsPassthrough);
    // Takes back the general rule, by which a character beyond ASCII would leave the data and be
    // printed.
    on(State::DcsPassthrough, {Class::Other}, Action::None, State::DcsPassthrough);
    on(State::DcsPassthrough, {Class::Escape}, Action::DcsEnd, State::StringEscape);

    on(State::OscString, printableClasses, Action::None, State::OscString);
    on(State::OscString, {Class::Other}, Action::None, State::OscString);
    // Has to come after the loop above, which made BEL part of all these strings. CAN and SUB keep
    // the general rule: they end the string without dispatching it.
    on(State::OscString, {Class::Bell}, Action::OscEnd, State::Ground);
    on(State::OscString, {Class::Escape}, Action::OscEnd, State::StringEscape);

    // What these hold is dropped, and BEL does not end them; an escape does.
    for (const State state : {State::DcsIgnore, State::SosPmApcString}) {
        on(state, printableClasses, Action::None, state);
        on(state, {Class::Other}, Action::None, state);
        on(state, {Class::Escape}, Action::None, State::StringEscape);
    }
    return table;
}();

// Has to agree with the table's row for Ground, where the characters from 20 on are printed. It
// lets a run of text reach the handler in one call instead of one for each character.
bool isGroundText(char16_t c)
{
    return c >= firstIntermediate;
}

} // namespace

// For ab ESC [ 3 the handler gets ab, and then the unfinished ESC [ 3 as plain text.
void EscapeSequenceReader::read(QStringView text)
{
    const int complete = readComplete(text).complete;
    if (complete < text.size()) {
        handler.print(text.mid(complete));
    }
}

EscapeSequenceReader::Progress EscapeSequenceReader::readComplete(QStringView text)
{
    const QChar* characters = text.data();
    const int size = int(text.size());
    State state = State::Ground;
    // Where the sequence being read starts, and the parts of it read so far.
    int start = 0;
    // Indexes into the text, valid once the action that sets them has run; an `intermediates` of
    // -1 means there are none.
    int parameters = 0;
    int intermediates = -1;
    int data = 0;
    QChar final;
    int afterText = 0;
    auto view = [&](int from, int to) { return QStringView(characters + from, to - from); };
    // Parameters run up to the first intermediate, or to the final when there is none. In ESC [ 1
    // $ q the parameters start at 2 and the intermediates at 3, which gives 1 and $ with the final
    // at 4.
    auto parameterView = [&](int end) {
        return view(parameters, intermediates < 0 ? end : intermediates);
    };
    auto intermediateView = [&](int end) {
        return intermediates < 0 ? QStringView() : view(intermediates, end);
    };

    int i = 0;
    while (i < size) {
        if (state == State::Ground) {
            // Text runs on to the next control.
            const int from = i;
            while (i < size && isGroundText(characters[i].unicode())) {
                ++i;
            }
            if (i > from) {
                handler.print(view(from, i));
                afterText = i;
                // Back to the loop's test, as the run may have ended with the text and left no
                // character to read.
                continue;
            }
        } else if (i - start >= longestSequence) {
            // A sequence that does not end in time is given up and printed. The current character
            // is not consumed: it is read again in Ground.
            handler.print(view(start, i));
            state = State::Ground;
            afterText = i;
            continue;
        }
        const QChar c = characters[i];
        const Transition transition = transitions[int(state)][int(classOf(c.unicode()))];
        // With an OSC from 0 and an escape at 5, the [ at 6 moves the start to 5. The finished OSC
        // then counts neither towards the length limit nor as part of what is unfinished. A second
        // escape also passes here, but Begin then sets the start to that one.
        if (state == State::StringEscape && transition.next != State::Ground &&
            transition.next != State::StringEscape) {
            start = i - 1; // the escape begins a sequence of its own
        }
        switch (transition.action) {
        case Action::None:
            break;
        case Action::Print:
        case Action::Execute:
            (transition.action == Action::Print ? handler.print(view(i, i + 1))
                                                : handler.execute(view(i, i + 1)));
            break;
        case Action::Begin:
            start = i;
            intermediates = -1;
            break;
        case Action::Collect:
            // Noting the first is enough: intermediates follow one another directly, since
            // anything between them ends or spoils the sequence.
            if (intermediates < 0) {
                intermediates = i;
            }
            break;
        case Action::BeginParameters:
            parameters = i + 1;
            // Repeated from Begin, which does not run for a sequence that starts with the escape
            // ending a string; the intermediates of a DCS would otherwise linger.
            intermediates = -1;
            break;
        case Action::BeginData:
            data = i + 1;
            break;
        case Action::EscDispatch:
            handler.escDispatch(intermediateView(i), c);
            break;
        case Action::CsiDispatch:
            handler.csiDispatch(parameterView(i), intermediateView(i), c);
            break;
        case Action::Hook:
            // Kept until the data has ended, when `c` is already the escape.
            final = c;
            data = i + 1;
            break;
        case Action::OscEnd:
            // The terminator at `i` is left out: for ESC ] 0;hi BEL the data starts at 2, BEL is
            // at 6, and the view is 0;hi.
            handler.oscDispatch(view(data, i));
            break;
        case Action::DcsEnd:
            // The final character lies just before the data and closes the head. In ESC P 1 $ q x
            // ESC the data starts at 5, so the head ends at 4: parameters 1, intermediates $,
            // final q, data x.
            handler.dcsDispatch(parameterView(data - 1), intermediateView(data - 1), final,
                                view(data, i));
            break;
        }
        state = transition.next;
        ++i;
        const bool text =
            transition.action == Action::Print || transition.action == Action::Execute;
        // A control executed within a sequence leaves the state outside Ground and does not count;
        // CAN, which ends the sequence, does.
        if (text && state == State::Ground) {
            afterText = i;
        }
    }
    // For ab ESC [ 3 both values are 2: the sequence starts there, and the text before it ends
    // there.
    return Progress{state == State::Ground ? size : start, afterText};
}
