#pragma once

// The built-ins of ACT that ask the catalogue. Each gives the empty string when there is no
// catalogue (a run without a connection) or when the catalogue's numbering mode rules it out.
#include <QString>

class ActCatalogue;

namespace ActServerBuiltins {

QString select(ActCatalogue *catalogue, const QString &kinds, const QString &restriction, const QString &pattern);
QString limited(ActCatalogue *catalogue, const QString &kinds, const QString &restriction, const QString &pattern, const QString &limit);
QString last(ActCatalogue *catalogue, const QString &a, const QString &b);
QString references(ActCatalogue *catalogue, const QString &number);
QString refs(ActCatalogue *catalogue, const QString &number, const QString &kinds);
QString cfg(ActCatalogue *catalogue, const QString &name);

} // namespace ActServerBuiltins
