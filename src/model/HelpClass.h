#pragma once

#include <QString>

// A plain-text help document read whole from a file beside the application.
class HelpClass
{
public:
    QString text; // content of the file last read, line ends as "\n"
    bool valid = false; // a file has been read into text
    QString fileName; // the name last asked for, found or not

    // Loads fileName (a bare name) from the application folder. A missing or unreadable file
    // changes only fileName, so call Init first. Shows nothing.
    void Load(const QString &fileName);
    void Init();
};
