// The INI reader: read any bytes, read every value, change one and write the file back; the
// written file reads back with the changed value.

#include "common/inifile.h"
#include "fuzz/fuzz_input.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path =
        QDir::tempPath() + u"/prehledy-fuzz-ini-"_s + QString::number(::getpid()) + u".ini"_s;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(fuzz::bytes(data, size));
    }
    common::IniFile ini(path);
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section))
            (void)ini.intValue(section, key, 0);
    const QStringList sections = ini.sections();
    const QString section = sections.isEmpty() ? u"Fuzz"_s : sections.constLast();
    ini.setValue(section, u"FuzzKey"_s, u"hodnota"_s);
    fuzz::require(ini.value(section, u"FuzzKey"_s) == u"hodnota"_s, "a set value reads back");
    if (ini.save()) {
        common::IniFile again(path);
        fuzz::require(again.value(section, u"FuzzKey"_s) == u"hodnota"_s,
                      "a saved value reads back from the file");
    }
    QFile::remove(path);
    return 0;
}
