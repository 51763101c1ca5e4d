#pragma once

#include <QString>

namespace zrv::setup {

// The language page's own texts: the dictionary does not exist yet when it shows.
// Texts of the other languages mark line breaks as "<br>".
struct StartTexts
{
    int lcid; // 0: any identifier without a row of its own
    const char* title;
    const char* label;
    const char* next; // nullptr: the buttons keep their texts
    const char* cancel;
    const char* window;
    const char* logo;
    const char* description; // nullptr: the English default stays
    const char* installed;   // nullptr: the English default stays
    const char* mailClient;  // nullptr: the English default stays
    // The setup server failing (a 5xx answer) before any dictionary can word it.
    const char* serverFailure; // nullptr: the English default stays
};

// The English texts every language starts from.
namespace EnglishStartTexts {
extern const char* const description;
extern const char* const installed;
extern const char* const mailClient;
extern const char* const noConnection;
extern const char* const serverFailure;
} // namespace EnglishStartTexts

// The row of a Windows language identifier; the row of "any other" when it has none.
const StartTexts& startTextsOf(int lcid);

// The setup server's failure in the words of a language of the language list (lower
// case, "english"); in English for any other.
QString serverFailureText(const QString& language);

} // namespace zrv::setup
