#pragma once

namespace orvane {

class PageRegistry;

// Every page of the program: start-up's splash page, then each area's registration. Built once.
const PageRegistry &appPages();

} // namespace orvane
