#pragma once
// The check's reports: JSON for programs, HTML and PDF (through the engine, with a template of
// its own) for people. Each throws common::Error naming the file when it cannot be written.

#include "prehledy/check/finding.h"

#include <QString>

namespace check {

void writeJson(const CheckResult& result, const QString& path);
void writeHtml(const CheckResult& result, const QString& path, bool english);
void writePdf(const CheckResult& result, const QString& path, bool english);

} // namespace check
