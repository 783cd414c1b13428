/*
 * Answers the program's questions from a queue that the test fills in advance. Each question
 * passes through take, which records it and hands out the first answer if its kind fits. Otherwise
 * the test is marked as failed and the caller falls back to a refusal, so the program can run on.
 * Answers left over at destruction are a failure as well.
 */
#include "ScriptedQuestions.h"

#include <QTest>

const char* KindName(ScriptedQuestions::Kind kind) {
    switch (kind) {
        case ScriptedQuestions::Kind::Message:
            return "message";
        case ScriptedQuestions::Kind::Prompt:
            return "prompt";
        case ScriptedQuestions::Kind::SaveFile:
            return "save dialog";
        case ScriptedQuestions::Kind::OpenFile:
            return "open dialog";
        case ScriptedQuestions::Kind::PickCatalog:
            return "catalog picker";
        case ScriptedQuestions::Kind::ErrorReport:
            return "error report";
        case ScriptedQuestions::Kind::Modal:
            return "modal window";
    }
    return "?";
}

// An answer scripted for a question the program never asked is a failure too: the test
// believed in a question that did not come.
ScriptedQuestions::~ScriptedQuestions() {
    // Stays quiet when the test has already failed, since leftover answers are then a likely
    // consequence, and when no test function is running to take the failure.
    if (!script_.isEmpty() && !QTest::currentTestFailed() && QTest::currentTestFunction())
        QTest::qFail(
            qPrintable(QStringLiteral("%1 scripted answer(s) never asked for").arg(script_.size())),
            __FILE__, __LINE__);
}

ScriptedQuestions& ScriptedQuestions::answerMessage(MsgAnswer answer) {
    Answer a{Kind::Message};
    a.message = answer;
    script_ << a;
    return *this;
}

// No text scripts a cancelled prompt, which differs from an empty text that the user confirmed.
ScriptedQuestions& ScriptedQuestions::answerPrompt(std::optional<QString> text) {
    Answer a{Kind::Prompt};
    a.text = std::move(text);
    script_ << a;
    return *this;
}

ScriptedQuestions& ScriptedQuestions::answerSaveFile(const QString& path, int filterIndex) {
    Answer a{Kind::SaveFile};
    a.text = path;
    a.filterIndex = filterIndex;
    script_ << a;
    return *this;
}

ScriptedQuestions& ScriptedQuestions::answerOpenFile(const QString& path, int filterIndex) {
    Answer a{Kind::OpenFile};
    a.text = path;
    a.filterIndex = filterIndex;
    script_ << a;
    return *this;
}

ScriptedQuestions& ScriptedQuestions::answerPickCatalog(const QString& path) {
    Answer a{Kind::PickCatalog};
    a.text = path;
    script_ << a;
    return *this;
}

// Only the kind matters, because errorReport ignores the answer it takes.
ScriptedQuestions& ScriptedQuestions::expectErrorReport() {
    script_ << Answer{Kind::ErrorReport};
    return *this;
}

// The name is compared when the window opens; an empty one accepts whichever window comes.
ScriptedQuestions& ScriptedQuestions::driveModal(const QString& objectName,
                                                 std::function<int(QDialog&)> drive) {
    Answer a{Kind::Modal};
    a.drive = std::move(drive);
    a.expectedName = objectName;
    script_ << a;
    return *this;
}

// Before the first question this gives a blank Message entry, so check asked() to tell the two
// apart. Copy the result if it must outlive the next question or clear().
const ScriptedQuestions::Question& ScriptedQuestions::last() const {
    static const Question none{Kind::Message};
    return asked_.isEmpty() ? none : asked_.last();
}

int ScriptedQuestions::count(Kind kind) const {
    int n = 0;
    for (const Question& q : asked_)
        n += q.kind == kind;
    return n;
}

// Dropping the script also spares the destructor's complaint about unused answers. Failures
// already reported to QTest stay reported.
void ScriptedQuestions::clear() {
    script_.clear();
    asked_.clear();
    failures_.clear();
}

// qFail only records the failure and does not leave the test function, so the program under test
// continues with the fallback answer.
void ScriptedQuestions::fail(const QString& why) {
    failures_ << why;
    // Record the failure in the running test; the caller gets a harmless answer.
    QTest::qFail(why.toUtf8().constData(), __FILE__, __LINE__);
}

std::optional<ScriptedQuestions::Answer> ScriptedQuestions::take(Kind kind,
                                                                 const Question& question) {
    // Recorded before the checks, so asked() and count() include questions that had no fitting
    // answer.
    asked_ << question;
    if (script_.isEmpty()) {
        fail(QStringLiteral("Unscripted %1: \"%2\" (%3)")
                 .arg(QString::fromLatin1(KindName(kind)), question.text, question.title));
        return std::nullopt;
    }
    // The unfitting answer stays first in the queue. With one prompt scripted, a message fails
    // here, and a prompt asked after it still gets its answer.
    if (script_.first().kind != kind) {
        fail(QStringLiteral("Expected a %1 but got a %2: \"%3\" (%4)")
                 .arg(QString::fromLatin1(KindName(script_.first().kind)),
                      QString::fromLatin1(KindName(kind)), question.text, question.title));
        return std::nullopt;
    }
    return script_.takeFirst();
}

MsgAnswer ScriptedQuestions::message(const QString& text, const QString& title, MsgButtons buttons,
                                     MsgIcon icon) {
    Question q{Kind::Message, text, title.isEmpty() ? kProgramTitle : title, buttons, icon};
    const std::optional<Answer> a = take(Kind::Message, q);
    // The fallback has to be a button the box really offers: OK if that is the only one, No for a
    // yes/no question, otherwise Cancel.
    if (!a)
        return buttons == MsgButtons::OK      ? MsgAnswer::OK
               : buttons == MsgButtons::YesNo ? MsgAnswer::No
                                              : MsgAnswer::Cancel;
    return a->message;
}

std::optional<QString> ScriptedQuestions::prompt(const QString& text, const QString& title,
                                                 const QString& defaultText) {
    Question q{Kind::Prompt, text, title.isEmpty() ? kProgramTitle : title};
    // The proposed text is kept for the test to inspect; it is not used as the answer.
    q.information = defaultText;
    const std::optional<Answer> a = take(Kind::Prompt, q);
    return a ? a->text : std::nullopt;
}

QString ScriptedQuestions::saveFile(FileDialogRequest& request) {
    Question q{Kind::SaveFile, request.fileName, request.title};
    // Copied before filterIndex changes below, so the record shows the request as the program made
    // it.
    q.request = request;
    const std::optional<Answer> a = take(Kind::SaveFile, q);
    if (!a)
        return QString();
    // The chosen filter goes back through the request, as the path is the return value. An
    // unanswered dialog leaves it untouched.
    request.filterIndex = a->filterIndex;
    return a->text.value_or(QString());
}

QString ScriptedQuestions::openFile(FileDialogRequest& request) {
    Question q{Kind::OpenFile, request.fileName, request.title};
    q.request = request;
    const std::optional<Answer> a = take(Kind::OpenFile, q);
    if (!a)
        return QString();
    request.filterIndex = a->filterIndex;
    return a->text.value_or(QString());
}

QString ScriptedQuestions::pickCatalog(const QString& programFolder) {
    Question q{Kind::PickCatalog, programFolder, QStringLiteral("Select Catalog")};
    const std::optional<Answer> a = take(Kind::PickCatalog, q);
    return a ? a->text.value_or(QString()) : QString();
}

void ScriptedQuestions::errorReport(const QString& title, const QString& information,
                                    const QString& details) {
    Question q{Kind::ErrorReport, details, title};
    q.information = information;
    // The result is dropped, but an unexpected report still fails the test inside take.
    take(Kind::ErrorReport, q);
}
