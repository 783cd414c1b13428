#include "MainWindowFixture.h"

MainWindowFixture::MainWindowFixture(bool withExamples, bool withHelp) : folder(withExamples) {
    if (withHelp)
        folder.addHelpFile();
}

MainWindowFixture::~MainWindowFixture() {
    if (window && window->isVisible())
        window->hide();
}

frmMain& MainWindowFixture::start(const QString& commandLine) {
    MainServices services{dialogs,
                          shell,
                          clock,
                          folder.path(),
                          QStringLiteral("tapeshelf"),
                          QStringLiteral("/usr/bin/tapeshelf")};
    window = std::make_unique<frmMain>(services);
    window->Form_Load(commandLine);
    return *window;
}

bool MainWindowFixture::close() {
    if (!window)
        return true;
    return window->close();
}
