#include "AdminCommands.h"
#include "ManPage.h"
#include "uLib.h"

#include <cstdio>
#include <QFile>

// Run by the build: writes kivaro-admin's manual page to the file named.
int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: kivaro-admin-manpage OUT.1\n", stderr);
        return 2;
    }
    QFile page(QFile::decodeName(argv[1]));
    if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        page.write(manPageOf(commandGroups(), GetAppVersion()).toUtf8()) < 0 || !page.flush()) {
        std::fprintf(stderr, "kivaro-admin-manpage: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
