#pragma once

class QWidget;

namespace orvane {

struct PageRequest;

// The connector's tab of the settings page ("/settings?tab=tally"), or null for any other tab (which keeps
// the placeholder until the settings screen exists).
QWidget *makeTallySettingsTab(const PageRequest &request);

} // namespace orvane
