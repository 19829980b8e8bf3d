// Source: ScriptText.Text of fixture atlemarkeng-41.FR3 (atlemarkeng/DELPHI-FastReport, d23/Demos/Main/41.FR3, commit 9feb476197ccdf4bee880bd4eaf263ab1084c3a0)
procedure Label2OnClick(Sender: TfrxComponent);
begin

end;

begin

end.