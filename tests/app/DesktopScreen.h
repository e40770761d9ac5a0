#pragma once

#include <QDir>
#include <QFile>

// The offscreen platform with the screens the JSON list describes (name, x, y, width and height
// in device-independent pixels, logicalDpi, logicalBaseDpi, dpr). Call before the application
// exists.
inline void useOffscreenScreens(const QByteArray& screens)
{
    const QString home = qEnvironmentVariable("HOME");
    QDir().mkpath(home);
    const QString config = QDir(home).filePath(QStringLiteral("offscreen-screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(config));
    file.write(R"({"screens": )" + screens + "}");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
}

// Tests of placement run on one offscreen screen of a desktop's size, larger than the main window
// (the offscreen platform's own screen is smaller than it). Call before the application exists.
inline void useDesktopScreen()
{
    useOffscreenScreens(R"([{"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,
                             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}])");
}
