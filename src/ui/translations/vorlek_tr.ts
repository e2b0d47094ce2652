<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>CommandLine</name>
    <message>
        <source>Edits the channel list of the satellite finder meter and uploads it.</source>
        <translation>Uydu bulucu ölçü aletinin kanal listesini düzenler ve alete yükler.</translation>
    </message>
    <message>
        <source>The channel database to open (an Access .mdb file).</source>
        <translation>Açılacak kanal veritabanı (bir Access .mdb dosyası).</translation>
    </message>
    <message>
        <source>Only one FILE can be opened.</source>
        <translation>Yalnızca bir DOSYA açılabilir.</translation>
    </message>
</context>
<context>
    <name>DatabaseFile</name>
    <message>
        <source>To start from the default channel list, run: vorlek-db create %1</source>
        <translation>Varsayılan kanal listesiyle başlamak için şunu çalıştırın: vorlek-db create %1</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Digital Vorlek</source>
        <translation>Digital Vorlek</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Bağlan</translation>
    </message>
    <message>
        <source>Transponder Editor</source>
        <translation>Transponder Düzenleyici</translation>
    </message>
    <message>
        <source>UPLOAD</source>
        <translation>YÜKLE</translation>
    </message>
    <message>
        <source>FINISH</source>
        <translation>TAMAM</translation>
    </message>
    <message>
        <source>Digital Vorlek (read-only)</source>
        <translation>Digital Vorlek (salt okunur)</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>Bağlı: %1</translation>
    </message>
    <message>
        <source>Not connected: %1</source>
        <translation>Bağlı değil: %1</translation>
    </message>
</context>
<context>
    <name>vorlek::ui::ChannelGrid</name>
    <message>
        <source>No</source>
        <comment>the satellite&apos;s number</comment>
        <translation>No</translation>
    </message>
    <message>
        <source>SatID</source>
        <translation>Uydu No</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Descr</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Frekans</translation>
    </message>
    <message>
        <source>Polarisation</source>
        <translation>Polarizasyon</translation>
    </message>
    <message>
        <source>SymbolRate</source>
        <translation>Sembol Oranı</translation>
    </message>
</context>
</TS>
