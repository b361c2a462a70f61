#pragma once
// The question a long operation asks now and then whether the user wants it stopped
// (InterruptChecker): the user input that reached the program meanwhile is read, Escape pressed in
// the main window is taken as the wish to stop, and "Stop <operation>?" is asked; Yes stops. While
// the input is read nothing of it runs (a click could start another command inside the running
// one): every other key, mouse and wheel event is held and given to its widget again afterwards,
// in its order, once the operation gives control back to the event loop.
class QWidget;

class ZVEscapeQuestion {
public:
    // The catalog text of the question, with the operation's name.
    static constexpr unsigned kStopQuestion = 3973;

    // Installs the question for Escape pressed in `window` or any widget inside it.
    static void Install(QWidget* window);
    // Whether Escape was pressed in `window` since the last look, reading the pending input as the
    // question does.
    static bool EscapePressed(QWidget* window);
};
