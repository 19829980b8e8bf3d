// Written for these tests: the forms of event handlers that report designers generate and
// authors keep (with over a memo and the engine, fields in brackets, system colours).

var
  Soucet: Integer;

procedure Memo31OnBeforePrint(Sender: TfrxComponent);
begin
  with Memo31, Engine do
  begin
    if <frdbNaklot."KOLOTP"> > 0 then
      Font.Color := clBlack
    else
      Font.Color := clWhite;
    if ([frdbNaklot."KOLOTP"] > 0) then visible := True else visible := False;
    if not Visible then
      Color := clMenuHighlight
    else
      Color := 0;
    if FinalPass then
      Soucet := Soucet + <frdbNaklot."KOLOTP">;
  end
end;

begin

end.
