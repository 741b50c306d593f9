// The one function that prints report lines.
#include "qen_report.h"

#include <cstdio>

namespace qen::detail {

void report(const report_site& site) {
    std::printf("[report in %s] %d %s\n", site.source, site.line, site.operation);
}

}  // namespace qen::detail
