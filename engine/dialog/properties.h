#pragma once
// The members that scripts and expressions see on dialog pages and their controls:
// Edit1.Text, CheckBox1.Checked, ComboBox1.Text / ItemIndex / Items, DateEdit1.Date,
// Memo1.Lines.Text, ListBox1.Items[0], Button1.ModalResult, DialogPage1.ModalResult... Objects
// are named as the report's script host names them: "Edit1", with sub-objects "ComboBox1.Items"
// and "Memo1.Lines". Each function answers false for a name that is no dialog page or control
// (the caller then looks elsewhere) and throws expr::Error for a member a dialog object does
// not have.

#include "engine/dialog/dialogs.h"
#include "engine/expr/value.h"

#include <span>

namespace engine::dialog {

// Whether `name` (without a sub-object) is a dialog page or control.
bool isDialogObject(Dialogs& dialogs, const QString& name);
bool getMember(Dialogs& dialogs, const QString& object, const QString& name, expr::Value& out);
bool setMember(Dialogs& dialogs, const QString& object, const QString& name,
               const expr::Value& value);
bool callMethod(Dialogs& dialogs, const QString& object, const QString& name,
                std::span<const expr::Value> args, expr::Value& out);
// Items[i], Lines[i] (from 0).
bool getIndexed(Dialogs& dialogs, const QString& object, std::span<const expr::Value> index,
                expr::Value& out);

} // namespace engine::dialog
