// Source: ScriptText.Text of fixture SLC-Delphi-Vendas_Carne.fr3 (SLC-Delphi/AlgunsReatoriosFastReport_Delphi, Relatorios/OutrosRelatorios/Vendas_Carne.fr3, commit 89fd7a363d7337d393c582584fa86e220f6eb647)
procedure Picture1OnBeforePrint(Sender: TfrxComponent);
begin
                                               
end;

procedure PIC_LOGODAFIRMAOnBeforePrint(Sender: TfrxComponent);
var
  vc_imagem:String;                                        
begin
 // COMENTARIO
 vc_imagem:=<frxDBDS_empresa."ICONE">;                                           
 PIC_LOGODAFIRMA.FILELINK:=vc_Imagem;                                                                                                        
end;

procedure PageHeader1OnBeforePrint(Sender: TfrxComponent);
VAR 
   vc_endereco:String;                
begin
   vc_endereco:=<frxDBDS_empresa."ENDERECO">+', '+<frxDBDS_empresa."NUMERO">;                                                                  
end;

procedure Memo1OnBeforePrint(Sender: TfrxComponent);
VAR 
   vc_endereco:String;                
begin
   vc_endereco:=<frxDBDS_empresa."ENDERECO">+', '+<frxDBDS_empresa."NUMERO">;  
end;

procedure T_ENDOnBeforePrint(Sender: TfrxComponent);
VAR 
   vc_endereco:String;                
begin
   vc_endereco:=<frxDBDS_empresa."ENDERECO">+', '+<frxDBDS_empresa."NUMERO">;  
   //T_END.MEMO:=vc_endereco;
end;

procedure PIC_LOGODAFIRM2OnBeforePrint(Sender: TfrxComponent);
var
  vc_imagem:String;                                        
begin
 // COMENTARIO
 vc_imagem:=<frxDBDS_empresa."ICONE">;                                           
 PIC_LOGODAFIRMA2.FILELINK:=vc_Imagem;
 PIC_LOGODAFIRMA3.FILELINK:=vc_Imagem;
end;

begin

end.