-- Demo company database: the report catalogue, the host application's tables and a small
-- set of business data (invoices, stores, centres, customers). The tables use cp1250 like
-- the host applications; this file is UTF-8 and is loaded with --default-character-set=utf8mb4.

-- Report catalogue: def_prehledy in its current layout, and its companion tables.
CREATE TABLE def_prehledy (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `titul` text,
  `skupina` text,
  `param` text,
  `iniho` text,
  `pripr` text,
  `dotaz` text,
  `graf` char(1) NOT NULL DEFAULT "N",
  `sesta` mediumblob,
  `generovat_xls` char(1) NOT NULL DEFAULT "N",
  `vyber` char(1) NOT NULL DEFAULT "N",
  `pro_pc` text,
  `xml_generace` char(1) NOT NULL DEFAULT "N",
  `xml_sql` text,
  `xml_hlava` text,
  `xml_telo` text,
  `xml_pata` text,
  `xml_table` varchar(30) NOT NULL DEFAULT "",
  `xml_cesta` varchar(100) NOT NULL DEFAULT "",
  `uvod` text,
  `sesta_graf` mediumblob,
  `pripr_graf` text,
  `dotaz_graf` text,
  `xls_cesta` varchar(100) NOT NULL DEFAULT "",
  `dotaz_xls` text,
  `popis` varchar(200) NOT NULL DEFAULT "",
  `ne_pro_pc` text NOT NULL DEFAULT "",
  `povol_operator` varchar(200) NOT NULL DEFAULT "",
  `zamceny_param` varchar(200) NOT NULL DEFAULT "",
  `pro_mobil` char(1) NOT NULL DEFAULT "A",
  `pdf_cesta` varchar(100) NOT NULL DEFAULT "",
  `nepovin_param` varchar(200) NOT NULL DEFAULT "",
  `nesledovat_pc` varchar(100) NOT NULL DEFAULT "",
  `index_skupiny` int(3) NOT NULL DEFAULT 0,
  `editace` varchar(200) NOT NULL DEFAULT "",
  `pin_pro_pristup` char(1) NOT NULL DEFAULT "N",
  `kopie_ini_hodnot` varchar(500) NOT NULL DEFAULT "",
  `connect_sql` varchar(500) NOT NULL DEFAULT "",
  `connect_query` varchar(2000) NOT NULL DEFAULT "",
  `connect_table` varchar(100) NOT NULL DEFAULT "",
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE def_run (
  `id` int(6) NOT NULL AUTO_INCREMENT,
  `id_def` int(6),
  `id_pc` char(3),
  `run_datetime` datetime,
  PRIMARY KEY (`id`)
) ENGINE=MyISAM AUTO_INCREMENT=1 DEFAULT CHARSET=cp1250;

CREATE TABLE def_ini (
  `id` int(6) NOT NULL AUTO_INCREMENT,
  `iniho` text,
  `idp` int(4),
  `pcp` char(2),
  PRIMARY KEY (`id`)
) ENGINE=MyISAM AUTO_INCREMENT=1 DEFAULT CHARSET=cp1250;

-- Host application: module start history (current layout) and the dealers of the PCs.
CREATE TABLE historiem (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `modul` varchar(30) NOT NULL DEFAULT "",
  `pc` char(2) NOT NULL DEFAULT "",
  `stredisko` char(2) NOT NULL DEFAULT "",
  `datumcas` datetime,
  `ipadr` varchar(40) NOT NULL DEFAULT "",
  `computeruser` varchar(60) NOT NULL DEFAULT "",
  `computername` varchar(60) NOT NULL DEFAULT "",
  `mdatumcas` datetime,
  `mverze` varchar(20) NOT NULL DEFAULT "",
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE dealertopc (
  `pc` char(2) NOT NULL,
  `dealer` varchar(10) NOT NULL DEFAULT "",
  `stredisko` char(2) NOT NULL DEFAULT "",
  `pin` varchar(10) NOT NULL DEFAULT "",
  PRIMARY KEY (`pc`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

-- Business data.
CREATE TABLE strediska (
  `kod` char(2) NOT NULL,
  `nazev` varchar(40) NOT NULL,
  `vedouci` varchar(40) NOT NULL DEFAULT "",
  PRIMARY KEY (`kod`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE sklady (
  `cislo` int(11) NOT NULL,
  `nazev` varchar(40) NOT NULL,
  `stredisko` char(2) NOT NULL,
  PRIMARY KEY (`cislo`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE zakaznici (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `ico` char(8) NOT NULL DEFAULT "",
  `nazev` varchar(60) NOT NULL,
  `ulice` varchar(60) NOT NULL DEFAULT "",
  `mesto` varchar(40) NOT NULL DEFAULT "",
  `psc` varchar(6) NOT NULL DEFAULT "",
  `email` varchar(60) NOT NULL DEFAULT "",
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

-- Invoices (druh FA) and credit notes (druh DB); pdf and pdf2 hold scanned attachments.
CREATE TABLE faktury (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `cislo` varchar(12) NOT NULL,
  `druh` char(2) NOT NULL DEFAULT "FA",
  `datum` date NOT NULL,
  `splatnost` date NOT NULL,
  `zakaznik` int(11) NOT NULL,
  `stredisko` char(2) NOT NULL,
  `sklad` int(11) NOT NULL,
  `castka` decimal(12,2) NOT NULL DEFAULT 0,
  `dph` decimal(12,2) NOT NULL DEFAULT 0,
  `zaplaceno` char(1) NOT NULL DEFAULT "N",
  `poznamka` varchar(100) NOT NULL DEFAULT "",
  `pdf` mediumblob,
  `pdf2` mediumblob,
  PRIMARY KEY (`id`),
  KEY `datum` (`datum`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

-- Option list of the value editor: the yes/no flag of a paid invoice.
CREATE TABLE volby_zaplaceno (
  `poradi` int(11) NOT NULL,
  `hodnota` char(1) NOT NULL,
  `popis` varchar(20) NOT NULL,
  PRIMARY KEY (`poradi`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;
