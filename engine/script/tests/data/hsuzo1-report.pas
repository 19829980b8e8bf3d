// Source: ScriptText.Text of fixture hsuzo1-report.fr3 (hsuzo1/docmanger, report.fr3, commit 828cb25a3a63eb26148e46f692fa31d385357f5e)
var
  PageLine: Integer;         //在现在页打印到第几行 
  PageMaxRow: Integer = 25;   //指定的每页固定行数 你可以修改  

procedure MasterData1OnBeforePrint(Sender: TfrxComponent);
begin
  PageLine := <Line#> mod PageMaxRow;
  if (PageLine = 1) and (<Line#> > 1) then
  Engine.NewPage;    
end;

procedure Footer1OnBeforePrint(Sender: TfrxComponent);
var
i: Integer;
begin
  i := iif(PageLine=0,PageMaxRow,PageLine);
  while i < PageMaxRow do
  begin
    i := i + 1;
    Engine.ShowBand(Child1);  //增加一个子Band，在该Band上设计空白的行 
  end;
end;

begin
    
end.