#pragma once

namespace orvane {

class SettingsControls;
class SettingsSection;

// The cards that edit the firm's preferences, each made of the controls of `c`. Documents, printing and
// taxes:
SettingsSection *taxesGstCard(SettingsControls &c);
SettingsSection *transactionsCard(SettingsControls &c);
SettingsSection *printCard(SettingsControls &c);
SettingsSection *taxesAndChargesCard(SettingsControls &c);
SettingsSection *creditLimitCard(SettingsControls &c);
SettingsSection *messagesCard(SettingsControls &c);

// Parties, items, the team and the company:
SettingsSection *partyCard(SettingsControls &c);
SettingsSection *loyaltyCard(SettingsControls &c);
SettingsSection *itemCard(SettingsControls &c);
SettingsSection *stockCard(SettingsControls &c);
SettingsSection *salesmenCard(SettingsControls &c);
SettingsSection *backupCard(SettingsControls &c);
SettingsSection *accountingCard(SettingsControls &c);
SettingsSection *serviceRemindersCard(SettingsControls &c);
SettingsSection *currencyCard(SettingsControls &c);
SettingsSection *companyCard(SettingsControls &c);
SettingsSection *keyboardCard(SettingsControls &c);

} // namespace orvane
