#pragma once

class QWidget;

namespace orvane {

class AuthRepository;

// "Change Password": the current password, a new one of at least 8 characters and its confirmation; shows
// "Password changed" and closes on success, shows the server's message and stays open on failure.
void showChangePasswordDialog(QWidget *context, AuthRepository &auth);

} // namespace orvane
