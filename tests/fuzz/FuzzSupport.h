#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "support/Dialogs.h"

// A fuzz target stops the run on a broken property: that is the finding.
#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)

// Nobody answers a fuzz target's questions: messages get `questionAnswer`, No unless the
// target wants the program to go on.
class FuzzDialogs : public Dialogs {
  public:
    MsgAnswer message(const QString&, const QString&, MsgButtons buttons, MsgIcon) override {
        ++messages;
        return buttons == MsgButtons::OK ? MsgAnswer::OK : questionAnswer;
    }
    std::optional<QString> prompt(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString saveFile(FileDialogRequest&) override { return QString(); }
    QString openFile(FileDialogRequest&) override { return QString(); }
    QString pickCatalog(const QString&) override { return QString(); }
    void errorReport(const QString&, const QString&, const QString&) override { ++reports; }
    MsgAnswer questionAnswer = MsgAnswer::No;
    int messages = 0;
    int reports = 0;
};

// Splits fuzz input into texts at NUL bytes (UTF-8, invalid sequences replaced).
QStringList SplitInput(const uint8_t* data, size_t size, int parts);
