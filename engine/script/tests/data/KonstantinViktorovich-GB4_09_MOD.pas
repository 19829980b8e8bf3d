// Source: ScriptText.Text of fixture KonstantinViktorovich-GB4_09_MOD.fr3 (KonstantinViktorovich/ARM_Stacionar, GB4_09_MOD.fr3, commit f005044cd99bc9c337cfdabc42957b29e0ed78fd)

procedure Button1OnClick(Sender: TfrxComponent);
var
  S          : String;
  Memo6Width : real;
  Memo5Width : real;
  kod        : integer;                                
begin
  Memo6Width := Memo6.Width;
  Memo5Width := Memo5.Width;                    
  S := 'за период';
  S := S + ' с ' + DateToStr(dtBegin.Date);        
  S := S + ' по ' + DateToStr(dtEnd.Date);
  Set('PeriodName', '''' + S + '''');
  if DBLookupComboBox1.KeyValue<>Null then
    begin                         
      Set('OtdName', '''' + dsOtd.FieldByName('NaimOtd').AsString+'''');
      kod := DBLookupComboBox1.KeyValue;
      ReportSummary1.Visible := False;                                                  
    end            
  else
    begin                         
      Set('OtdName', '''' + 'по больнице в целом' + '''');
      kod := 0;                            
    end;              
        
  dsLPU.Close;
  dsLPU.ParamByName('kodbol').Value := StrToInt(VarIdLPU);
  dsLPU.Open;          
  Set('NameMO', '''' + dsLPU.FieldByName('st_bol_name').AsString + '''');
  dsLPU.Close;
  dsData.Close;
  dsDataB.Close;
  if RadioButton1.Checked then
    begin
      dsData.SQL.Text :=
        'SELECT ' +           
               'SPROTD_ID_FK, ' +          
               'KOD_NUM_OUT, ' +                                           // BDC 30.08.2013                                                                                                                                                                                                                                                                                                                               
               'NAIMOTD, ' +          
               'SRV_ID        AS KOD, ' +          
               'SRV_NAME      AS NAME, ' +
               'COUNT(*)      AS NUM_OPER, ' +                                                     
               'SUM(NUM_OSXI) AS NUM_OSXI ' +          
             //'FROM RP_GB4_09A(:ID_LPU, :KODOTD, :dtStart, :dtStop) ' +   // BDC 30.08.2013  
             //'FROM RP_GB4_09A(:ID_LPU, :KOD_NUM, :dtStart, :dtStop) ' +  // BDC 30.08.2013 // BDC 18.07.2014                                             
               'FROM RP_GB4_09A(:ID_LPU, :KOD_NUM, :dtStart, :dtStop, :VIDOPL) ' +           // BDC 18.07.2014                                             
         'WHERE SRV_ID IS NOT NULL ' +                                                                                       
       //'GROUP BY 1,2,3,4 ' +                                             // BDC 30.08.2013                          
         'GROUP BY 1,2,3,4,5 ' +                                           // BDC 30.08.2013                          
       //'ORDER BY 1,3 ';                                                  // BDC 30.08.2013           
         'ORDER BY 2,4 ';                                                  // BDC 30.08.2013           
      dsDataB.SQL.Text :=
        'SELECT ' +           
               'SPROTD_ID_FK, ' +          
               'KOD_NUM_OUT, ' +                                           // BDC 30.08.2013                                                                                                                                                                                                                                                                                                                               
               'SRV_ID        AS KOD, ' +          
               'SRV_NAME      AS NAME, ' +
               'NIB, ' +          
               'FIO, ' +          
               'KODOSXI, ' +          
               'NAIMOSXI ' +          
             //'FROM RP_GB4_09B(:ID_LPU, :KODOTD, :dtStart, :dtStop) ' +   // BDC 30.08.2013  
             //'FROM RP_GB4_09B(:ID_LPU, :KOD_NUM, :dtStart, :dtStop) ' +  // BDC 30.08.2013 // BDC 18.07.2014    
               'FROM RP_GB4_09B(:ID_LPU, :KOD_NUM, :dtStart, :dtStop, :VIDOPL) ' +           // BDC 18.07.2014      
       //'ORDER BY 5 ';                                                    // BDC 30.08.2013           
         'ORDER BY 6 ';                                                    // BDC 30.08.2013           
    end
  else
    begin
      Memo6.Width    := Memo6Width * 0.7;
      Memo5.Width    := Memo5Width + Memo6Width * 0.3;
      Memo5.Left     := Memo6.Width;
      Memo54.Width   := Memo6Width * 0.7;
      Memo54A.Width  := Memo5Width + Memo6Width * 0.3;
      Memo54A.Left   := Memo6.Width;
      dsData.SQL.Text :=
        'SELECT ' +           
               'SPROTD_ID_FK, ' +          
               'KOD_NUM_OUT, ' +                                           // BDC 30.08.2013                                                                                                                                                                                                                                                                                                                               
               'NAIMOTD, ' +          
               'KODXIOP       AS KOD, ' +          
               'NAIMXIOP      AS NAME, ' +
               'COUNT(*)      AS NUM_OPER, ' +                                                     
               'SUM(NUM_OSXI) AS NUM_OSXI ' +          
             //'FROM RP_GB4_09A(:ID_LPU, :KODOTD, :dtStart, :dtStop) ' +   // BDC 30.08.2013            
             //'FROM RP_GB4_09A(:ID_LPU, :KOD_NUM, :dtStart, :dtStop) ' +  // BDC 30.08.2013 // BDC 18.07.2014              
               'FROM RP_GB4_09A(:ID_LPU, :KOD_NUM, :dtStart, :dtStop, :VIDOPL) ' +           // BDC 18.07.2014                
         'WHERE KODXIOP IS NOT NULL ' +                                                                                       
       //'GROUP BY 1,2,3,4 ' +                                             // BDC 30.08.2013                          
         'GROUP BY 1,2,3,4,5 ' +                                           // BDC 30.08.2013                          
       //'ORDER BY 1,3 ';                                                  // BDC 30.08.2013           
         'ORDER BY 2,4 ';                                                  // BDC 30.08.2013           
      dsDataB.SQL.Text :=
        'SELECT ' +           
               'SPROTD_ID_FK, ' +          
               'KOD_NUM_OUT, ' +                   // BDC 30.08.2013                                                                                                                                                                                                                                                                                                                               
               'KODXIOP       AS KOD, ' +          
               'NAIMXIOP      AS NAME, ' +
               'NIB, ' +          
               'FIO, ' +          
               'KODOSXI, ' +          
               'NAIMOSXI ' +          
             //'FROM RP_GB4_09B(:ID_LPU, :KODOTD, :dtStart, :dtStop) ' +   // BDC 30.08.2013  
             //'FROM RP_GB4_09B(:ID_LPU, :KOD_NUM, :dtStart, :dtStop) ' +  // BDC 30.08.2013 // BDC 18.07.2014    
               'FROM RP_GB4_09B(:ID_LPU, :KOD_NUM, :dtStart, :dtSto, :VIDOPLp) ' +           // BDC 18.07.2014      
       //'ORDER BY 5 ';                                                    // BDC 30.08.2013           
         'ORDER BY 6 ';                                                    // BDC 30.08.2013           
    end;              
  dsData.ParamByName('dtStart').Value    := DateToStr(dtBegin.Date);            
  dsData.ParamByName('dtStop').Value     := DateToStr(dtEnd.Date);
  dsData.ParamByName('ID_LPU').Value     := StrToInt(VarIdLPU);
//dsData.ParamByName('KODOTD').Value     := kod;                           // BDC 30.08.2013             
  dsData.ParamByName('KOD_NUM').Value    := kod;                           // BDC 30.08.2013             
  // Вид оплаты                                                            // BDC 18.07.2014                              
  if ComboBox1.ItemIndex > -1 then                                         // BDC 18.07.2014
    begin                                                                  // BDC 18.07.2014                           
      Set('VidOpl', '''' + 'вид оплаты: ' + ComboBox1.Text + '''');        // BDC 18.07.2014
      dsData.ParamByName('vidopl').Value := ComboBox1.ItemIndex + 1        // BDC 18.07.2014                           
    end                                                                    // BDC 18.07.2014              
  else                                                                     // BDC 18.07.2014
    begin                                                                  // BDC 18.07.2014                           
      Set('VidOpl', '''' + 'все виды оплаты' + '''');                      // BDC 18.07.2014
      dsData.ParamByName('vidopl').Value := 0;                             // BDC 18.07.2014    
    end;              
  dsData.Open;                       

  dsDataB.ParamByName('dtStart').Value    := DateToStr(dtBegin.Date);            
  dsDataB.ParamByName('dtStop').Value     := DateToStr(dtEnd.Date);
  dsDataB.ParamByName('ID_LPU').Value     := StrToInt(VarIdLPU);
//dsDataB.ParamByName('KODOTD').Value     := kod;                          // BDC 30.08.2013               
  dsDataB.ParamByName('KOD_NUM').Value    := kod;                          // BDC 30.08.2013               
  // Вид оплаты                                                            // BDC 18.07.2014                              
  if ComboBox1.ItemIndex > -1 then                                         // BDC 18.07.2014
    begin                                                                  // BDC 18.07.2014                           
      Set('VidOpl', '''' + 'вид оплаты: ' + ComboBox1.Text + '''');        // BDC 18.07.2014
      dsDataB.ParamByName('vidopl').Value := ComboBox1.ItemIndex + 1       // BDC 18.07.2014                           
    end                                                                    // BDC 18.07.2014              
  else                                                                     // BDC 18.07.2014
    begin                                                                  // BDC 18.07.2014                           
      Set('VidOpl', '''' + 'все виды оплаты' + '''');                      // BDC 18.07.2014
      dsDataB.ParamByName('vidopl').Value := 0;                            // BDC 18.07.2014    
    end;              
  dsDataB.Open;                       

  if dsData.RecordCount = 0 then
    begin                                                            
      ShowMessage('Нет данных согласно выбранным условиям!');                                                          
    end                                                                   
  else                                                                    
    begin                                                                 
      Button1.ModalResult := mrOk;                                                                                
      fMain.modalresult   := mrOk;                                            
    end;                                                                                
end;

procedure fMainOnActivate(Sender: TfrxComponent);
begin
  dtBegin.Date := EncodeDate(YearOf(Now),MonthOf(Now),1);
  dtEnd.Date := EncodeDate(YearOf(now),MonthOf(now),DaysInMonth(YearOf(now),MonthOf(now)));
  
  dsOtd.Close;
  dsOtd.ParamByName('lpu_id').Value := StrToInt(VarIdLPU);
  dsOtd.Open;
  dsOtd.Last;
  dsOtd.First;          
{  
  Memo54.Color  := $AFEEEE; // бледно бирюзовый - получился желто-коричневый
  Memo54A.Color := $AFEEEE;                                                    
  Memo25.Color  := $AFEEEE;                                                    
  Memo28.Color  := $AFEEEE;                                                    
  Memo54.Color  := $87CEFA; // небесно голубой светлый  - получился коричнево-красный :-(                                                                                                                                                        
  Memo54A.Color := $87CEFA;                                                    
  Memo25.Color  := $87CEFA;                                                    
  Memo28.Color  := $87CEFA;                                                    
  Memo54.Color  := $B7CEFA; // а так розоватый                                                                                                                                                                                        
  Memo54A.Color := $B7CEFA;                                                    
  Memo25.Color  := $B7CEFA;                                                    
  Memo28.Color  := $B7CEFA;                                                    
  Memo54.Color  := $F0FFFF; // лазурный - получился желтый                                                                                                                                                                                                                                 
  Memo54A.Color := $F0FFFF;                                                    
  Memo25.Color  := $F0FFFF;                                                    
  Memo28.Color  := $F0FFFF;
    
  Memo54.Color  := $FFFFF0; // лазурный                                                                                                                                                                                        
  Memo54A.Color := $FFFFF0;                                                    
  Memo25.Color  := $FFFFF0;                                                    
  Memo28.Color  := $FFFFF0;
  Memo54.Color  := $EEEEAF; // бледно бирюзовый                                                                                                                                                           
  Memo54A.Color := $EEEEAF;                                                    
  Memo25.Color  := $EEEEAF;                                                    
  Memo28.Color  := $EEEEAF;                                                    
  Memo54.Color  := $FACE87; // небесно голубой светлый                                                                                                                                                        
  Memo54A.Color := $FACE87;                                                    
  Memo25.Color  := $FACE87;                                                    
  Memo28.Color  := $FACE87;                                                    
}  
  Memo54.Color  := $F5F5F5; // дымчатый
  Memo54A.Color := $F5F5F5;                                                    
  Memo25.Color  := $F5F5F5;                                                    
  Memo28.Color  := $F5F5F5;
end;

procedure mdOnBeforePrint(Sender: TfrxComponent);
begin
//dsDataB.Filter := 'KOD= ''' + dsdata.FieldByName('KOD').AsString + ''' AND SPROTD_ID_FK= ''' + dsdata.FieldByName('SPROTD_ID_FK').AsString + '''';
  dsDataB.Filter := 'KOD= ''' + dsdata.FieldByName('KOD').AsString + ''' AND KOD_NUM_OUT= '''  + dsdata.FieldByName('KOD_NUM_OUT').AsString + '''';
//ShowMessage(dsDataB.Filter);                                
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
    