#pragma once
// Modal message boxes of the show: a text, a caption, an icon and OK or Yes/No buttons.

namespace platform {

enum class MessageIcon { None, Information, Question, Exclamation, Stop };

// Shows the text with an OK button and waits until it is closed.
void messageBox(const char* text, const char* caption, MessageIcon icon);

// Outcome of a Yes/No question; Closed when the box was closed without an answer, Failed
// when it could not be shown.
enum class Answer { Yes, No, Closed, Failed };

// Asks a Yes/No question and waits for the answer.
Answer askYesNo(const char* text, const char* caption, MessageIcon icon);

}  // namespace platform
