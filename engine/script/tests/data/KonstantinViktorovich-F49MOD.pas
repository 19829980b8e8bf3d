// Source: ScriptText.Text of fixture KonstantinViktorovich-F49MOD.fr3 (KonstantinViktorovich/ARM_Stacionar, F49MOD.fr3, commit f005044cd99bc9c337cfdabc42957b29e0ed78fd)

procedure Button1OnClick(Sender: TfrxComponent);
var
  S       : string;
begin
  S := 'за период';
  S := S + ' с ' + DateToStr(dtBegin.Date);        
  S := S + ' по ' + DateToStr(dtEnd.Date);
  Set('PeriodName', '''' + S + '''');
  dsLPU.Close;
  dsLPU.ParamByName('kodbol').Value := StrToInt(VarIdLPU);
  dsLPU.Open;          
  Set('NameMO', '''' + dsLPU.FieldByName('st_bol_name').AsString + '''');
  dsLPU.Close;
  dsDataOtd.Close;
    
  if RadioButton1.Checked then
    begin                         
      dsDataOtd.SQL.Text :=                                                  
        'SELECT ' +          
              'KODOTD, ' +
              'KOD_NUM, ' +                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                           
              'NAIMOTD, ' +
              'SRV_ID            AS KOD, ' +          
              'SRV_NAME          AS NAME, ' +                  
              'COUNT(*)          AS CNT, ' +                                                  
              'SUM(APP_LASER)    AS APP_LASER, ' +          
              'SUM(APP_CRYOGEN)  AS APP_CRYOGEN, ' +       
              'SUM(APP_ENDOSCOP) AS APP_ENDOSCOP ' +                           
          'FROM RP$FORM49 ' +          
         'WHERE dtextract BETWEEN :dtStart AND :dtStop ' +
           'AND SRV_ID IS NOT NULL ' +                                                                                       
         'GROUP BY 1,2,3,4,5 ' +                                       
         'ORDER BY 2 ';
     end               
  else
    begin                         
      dsDataOtd.SQL.Text :=                                                  
        'SELECT ' +          
              'KODOTD, ' +          
              'KOD_NUM, ' +                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                          
              'NAIMOTD, ' +
              'KODXIOP           AS KOD, ' +          
              'NAIMXIOP          AS NAME, ' +          
              'COUNT(*)          AS CNT, ' +                                                  
              'SUM(APP_LASER)    AS APP_LASER, ' +          
              'SUM(APP_CRYOGEN)  AS APP_CRYOGEN, ' +       
              'SUM(APP_ENDOSCOP) AS APP_ENDOSCOP ' +                           
          'FROM RP$FORM49 ' +          
         'WHERE dtextract BETWEEN :dtStart AND :dtStop ' +
           'AND KODXIOP IS NOT NULL ' +                                                                                       
         'GROUP BY 1,2,3,4,5 ' +                                       
         'ORDER BY 2 ';
    end;
      
  dsDataOtd.ParamByName('dtStart').Value := DateToStr(dtBegin.Date);            
  dsDataOtd.ParamByName('dtStop').Value  := DateToStr(dtEnd.Date);        
  dsDataOtd.Open;
  Button1.ModalResult:=mrOk;                                        
  fMain.modalresult:=mrOk;    
end;

procedure fMainOnActivate(Sender: TfrxComponent);
begin
  dtBegin.Date := EncodeDate(YearOf(now), MonthOf(now), 1);
  dtEnd.Date := EncodeDate(YearOf(now),MonthOf(now),DaysInMonth(YearOf(now),MonthOf(now)));
end;

procedure btSubOnClick(Sender: TfrxComponent);
var
  D, M, Y: word;
  LastDay: boolean;
begin
  DecodeDate(dtBegin.Date,Y,M,D);
  LastDay := (D=DaysInMonth(Y,M));
  M := M - 1;
  if M = 0 then
  begin
    Y := Y - 1;
    M := 12;
  end;
  if LastDay then
    D := DaysInMonth(Y,M)
  else
  if D>DaysInMonth(Y,M) then
    D := DaysInMonth(Y,M);
  dtBegin.Date := EncodeDate(Y,M,D);

  DecodeDate(dtEnd.Date,Y,M,D);
  LastDay := (D=DaysInMonth(Y,M));
  M := M - 1;
  if M = 0 then
  begin
    Y := Y - 1;
    M := 12;
  end;
  if LastDay then
    D := DaysInMonth(Y,M)
  else
  if D>DaysInMonth(Y,M) then
    D := DaysInMonth(Y,M);
  dtEnd.Date := EncodeDate(Y,M,D);
end;

procedure btAddOnClick(Sender: TfrxComponent);
var
  D, M, Y: word;
  LastDay: boolean;
begin
  DecodeDate(dtBegin.Date,Y,M,D);
  LastDay := (D=DaysInMonth(Y,M));
  M := M + 1;
  if M = 13 then
  begin
    Y := Y + 1;
    M := 1;
  end;
  if LastDay then
    D := DaysInMonth(Y,M)
  else
  if D>DaysInMonth(Y,M) then
    D := DaysInMonth(Y,M);
  dtBegin.Date := EncodeDate(Y,M,D);

  DecodeDate(dtEnd.Date,Y,M,D);
  LastDay := (D=DaysInMonth(Y,M));
  M := M + 1;
  if M = 13 then
  begin
    Y := Y + 1;
    M := 1;
  end;
  if LastDay then
    D := DaysInMonth(Y,M)
  else
  if D>DaysInMonth(Y,M) then
    D := DaysInMonth(Y,M);
  dtEnd.Date := EncodeDate(Y,M,D);
end;  
     
begin

end.