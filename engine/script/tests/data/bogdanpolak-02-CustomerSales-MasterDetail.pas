// Source: ScriptText.Text of fixture bogdanpolak-02-CustomerSales-MasterDetail.fr3 (bogdanpolak/fastreport-vcl-demo, reports/02-CustomerSales-MasterDetail.fr3, commit c361035d5f366dad66d740816706980c98d1abca)
begin
end.