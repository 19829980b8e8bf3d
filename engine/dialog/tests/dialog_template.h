/*
 * Supplies the report template that the dialog tests load, as XML text with two places filled in
 * per test. The memos of the report title print the values of the dialog's controls, so a test can
 * compare the prepared texts with what was stored, entered or set by a script.
 */
#pragma once
// A template with one dialog page before its report page, shared by the dialog tests. The
// controls carry stored values in the forms the designer writes (decimal comma dates, CR LF
// item lists, a group box holding its own controls).

#include <QByteArray>

namespace dialogtest {

// `script` is plain Pascal source and is escaped here. `okExtra` is raw attribute text for
// ButtonOK; an empty string leaves that button without a modal result.
inline QByteArray dialogTemplate(const char* script = "begin end.",
                                 const char* okExtra = "ModalResult=\"1\"") {
    // The stored date 45292,5 is noon on 1 January 2024. Lookup1 has a class the dialog model does
    // not list, so loading it gives a warning.
    QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.11.4" ScriptLanguage="PascalScript" ScriptText.Text="@SCRIPT@">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="200" Left="0" Top="10" Width="718">
      <TfrxMemoView Name="MemoEdit" Left="0" Top="0" Width="400" Height="20" Text="Odběratel: [Edit1.Text]"/>
      <TfrxMemoView Name="MemoCheck" Left="0" Top="20" Width="400" Height="20" Text="[IIF(CheckBox1.Checked, 'ano', 'ne')]"/>
      <TfrxMemoView Name="MemoCombo" Left="0" Top="40" Width="400" Height="20" Text="[ComboBox1.Text] / [ComboBox1.ItemIndex]"/>
      <TfrxMemoView Name="MemoDate" Left="0" Top="60" Width="400" Height="20" Text="[DateToStr(DateEdit1.Date)]"/>
      <TfrxMemoView Name="MemoLines" Left="0" Top="80" Width="400" Height="40" Text="[Memo1.Lines.Text]"/>
      <TfrxMemoView Name="MemoVar" Left="0" Top="120" Width="400" Height="20" Text="[Poznamka]"/>
    </TfrxReportTitle>
  </TfrxReportPage>
  <TfrxDialogPage Name="DialogPage1" Caption="Výběr faktur" Font.Charset="238" Font.Height="-11" Font.Name="Tahoma" Font.Style="0" BorderStyle="bsDialog" Height="260" ClientHeight="226" Left="300" Top="200" Width="360" ClientWidth="352" OnActivate="DialogPage1OnActivate">
    <TfrxLabelControl Name="Label1" Left="12" Top="14" Width="80" Height="13" Caption="Odběratel:"/>
    <TfrxEditControl Name="Edit1" Left="100" Top="10" Width="240" Height="21" Text="Novák"/>
    <TfrxCheckBoxControl Name="CheckBox1" Left="100" Top="38" Width="200" Height="17" Caption="Jen nezaplacené" Checked="True"/>
    <TfrxComboBoxControl Name="ComboBox1" Left="100" Top="60" Width="240" Height="21" Items.Text="Praha&#13;&#10;Brno&#13;&#10;Ostrava&#13;&#10;" ItemIndex="1" Style="csDropDownList"/>
    <TfrxDateEditControl Name="DateEdit1" Left="100" Top="88" Width="120" Height="21" Date="45292,5" Time="45292,5"/>
    <TfrxGroupBoxControl Name="GroupBox1" Left="8" Top="114" Width="336" Height="66" Caption="Poznámka">
      <TfrxMemoControl Name="Memo1" Left="8" Top="16" Width="320" Height="42" Lines.Text="první&#13;&#10;druhý"/>
    </TfrxGroupBoxControl>
    <TfrxDBLookupComboBox Name="Lookup1" Left="0" Top="0" Width="10" Height="10"/>
    <TfrxButtonControl Name="ButtonOK" Left="180" Top="190" Width="75" Height="25" Caption="OK" @OK@ OnClick="ButtonOKOnClick"/>
    <TfrxButtonControl Name="ButtonCancel" Left="264" Top="190" Width="75" Height="25" Caption="Storno" ModalResult="2" Cancel="True"/>
  </TfrxDialogPage>
</TfrxReport>
)";
    // The ampersand has to be replaced first, or the entities added by the later steps would be
    // escaped again, "&lt;" into "&amp;lt;". Line breaks become character references because an
    // XML parser turns a raw line break in an attribute into a space.
    xml.replace("@SCRIPT@", QByteArray(script)
                                .replace("&", "&amp;")
                                .replace("<", "&lt;")
                                .replace("\"", "&quot;")
                                .replace("\n", "&#13;&#10;"));
    // This runs after the script is in place, so a script must not contain the marker itself.
    xml.replace("@OK@", okExtra);
    return xml;
}

} // namespace dialogtest
