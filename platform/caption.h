#pragma once
// Names (of files, folders, components, programs) shown in captions that take "&" as the mark
// of a mnemonic: menu items, tabs, buttons. There each "&" of the name shows as itself.
#include <QString>

inline QString AsCaption(QString name)
{
    return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
